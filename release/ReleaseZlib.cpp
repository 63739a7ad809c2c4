// Linked into the release setup and uninstaller only, in place of zlib's
// crc32.o. zlib's inflate names crc32() for gzip streams alone, and the setup
// inflates zlib streams only (uncompress() refuses a gzip header), so nothing
// calls it; zlib's version would still bring 7.5 KB of tables and unrolled code
// into the program. This one is zlib's CRC-32 bit by bit: the same results,
// should anything ever call it.
#include <zlib.h>

extern "C" uLong crc32(uLong crc, const Bytef* bytes, uInt length) {
    if (bytes == nullptr) return 0;
    uLong value = ~crc & 0xFFFFFFFFul;
    while (length-- > 0) {
        value ^= *bytes++;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320ul : value >> 1;
    }
    return ~value & 0xFFFFFFFFul;
}
