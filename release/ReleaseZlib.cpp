// Linked into the release setup and uninstaller only, in place of zlib's
// crc32.o and adler32.o.
//
// zlib's inflate names crc32() for gzip streams alone, and the setup inflates
// zlib streams only (uncompress() refuses a gzip header), so nothing calls
// it; zlib's version would still bring 7.5 KB of tables and unrolled code
// into the program. This one is zlib's CRC-32 bit by bit: the same results,
// should anything ever call it.
#include <zlib.h>

#include <cstdint>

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

// zlib's Adler-32 of the inflated bytes, without its 16-fold unrolled copy
// and the combine functions nothing calls: 1.5 KB less. The sums are reduced
// once every 5552 bytes, the most that cannot overflow 32 bits, as zlib
// does; the loop keeps zlib's speed (the file is optimised for speed).
extern "C" uLong adler32(uLong adler, const Bytef* bytes, uInt length) {
    constexpr uint32_t Modulus = 65521;
    constexpr uInt LongestUnreduced = 5552;
    if (bytes == nullptr) return 1;
    uint32_t a = uint32_t(adler) & 0xFFFF;
    uint32_t b = uint32_t(adler >> 16) & 0xFFFF;
    while (length > 0) {
        uInt block = length < LongestUnreduced ? length : LongestUnreduced;
        length -= block;
        for (; block >= 4; block -= 4, bytes += 4) {
            a += bytes[0];
            b += a;
            a += bytes[1];
            b += a;
            a += bytes[2];
            b += a;
            a += bytes[3];
            b += a;
        }
        for (; block > 0; --block) {
            a += *bytes++;
            b += a;
        }
        a %= Modulus;
        b %= Modulus;
    }
    return uLong(b) << 16 | a;
}
