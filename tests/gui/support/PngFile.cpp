/*
 * Builds a complete PNG in memory and then writes it to disk in one go. The pixels become rows
 * with a filter byte, zlib packs them, and the signature is followed by the header, data and end
 * chunks in that order. The file is opened only after packing has succeeded, so a failure before
 * that leaves an existing file untouched.
 */
#include "tests/gui/support/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

// Highest byte first, as PNG stores its integers: 640 becomes 00 00 02 80.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// length, type, data, CRC-32 of type and data
void appendChunk(std::vector<uint8_t>& out, const char type[5],
                 const std::vector<uint8_t>& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    // Marks where the CRC starts: it covers type and data but not the length.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc =
        crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    appendBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool writePngFile(const char* path, int width, int height,
                  const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return false;

    // Each row: filter type 0 (none), then R, G, B.
    std::vector<uint8_t> raw;
    // One filter byte a row and three bytes a pixel: 2 by 3 pixels take 3 * (1 + 6) = 21 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(pixel >> 16));
            raw.push_back(static_cast<uint8_t>(pixel >> 8));
            raw.push_back(static_cast<uint8_t>(pixel));
        }
    }
    // The worst-case size goes in as the room available; compress2 overwrites it with the bytes
    // used, and the buffer is then cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    header.push_back(8);  // bits per sample
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // not interlaced

    static const uint8_t kSignature[] = {0x89, 'P',  'N',  'G',
                                         '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> file(kSignature, kSignature + sizeof(kSignature));
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", {});

    FILE* out = fopen(path, "wb");
    if (out == nullptr) return false;
    const bool written =
        fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first so that the file is closed even after a short write. Its own failure
    // counts too, since buffered bytes may reach the disk only then.
    return fclose(out) == 0 && written;
}
