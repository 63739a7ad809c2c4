#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// A test-only writer of DAF packages (both versions) and of setups (image,
// package, trailer), with knobs to write the damaged directories that the
// reader has to survive. It is independent of the reader and of the CRC code
// under test.
namespace testpkg {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline std::string textOf(const uint8_t* data, uint32_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Deterministic bytes that do not compress.
inline Bytes noiseBytes(size_t count, uint32_t seed) {
    Bytes out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = uint8_t(state >> 24);
    }
    return out;
}

// Deterministic text that compresses well.
inline Bytes textBytes(size_t count, uint32_t seed) {
    static const char* const words[] = {"lyrenta ", "player ", "setup ",
                                        "package ", "entry ",  "\n"};
    Bytes out;
    out.reserve(count);
    uint32_t state = seed + 7;
    while (out.size() < count) {
        state = state * 1103515245u + 12345u;
        const char* word = words[(state >> 16) % 6];
        for (const char* p = word; *p != '\0' && out.size() < count; ++p)
            out.push_back(uint8_t(*p));
    }
    return out;
}

inline Bytes zlibCompress(const Bytes& plain, int level = 9) {
    uLongf length = compressBound(uLong(plain.size()));
    Bytes out(length);
    compress2(out.data(), &length, plain.data(), uLong(plain.size()), level);
    out.resize(length);
    return out;
}

inline void put16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline void poke32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

inline uint32_t peek32(const Bytes& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 |
           uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

struct Entry {
    uint16_t flags = 0;  // 0x1 compressed, 0x2 numbered
    uint32_t number = 0;
    std::string name;
    Bytes data;  // as stored in the package
    uint32_t unpackedSize = 0;
    bool terminateName = true;  // false: write the name without its NUL
    // What the directory claims instead of the truth, for damaged packages:
    // the offset as stored (version 2: from dataStart, version 1: from the
    // origin) and the stored size.
    std::optional<uint32_t> offset;
    std::optional<uint32_t> storedSize;
};

inline Entry stored(std::string name, Bytes data, uint32_t unpacked = 0) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.unpackedSize = unpacked;
    return e;
}

inline Entry stored(std::string name, const std::string& text) {
    return stored(std::move(name), bytesOf(text));
}

inline Entry compressed(std::string name, const Bytes& plain) {
    Entry e;
    e.flags = 0x1;
    e.name = std::move(name);
    e.data = zlibCompress(plain);
    e.unpackedSize = uint32_t(plain.size());
    return e;
}

inline Entry numbered(uint32_t number, Bytes data) {
    Entry e;
    e.flags = 0x2;
    e.number = number;
    e.data = std::move(data);
    return e;
}

constexpr uint8_t MagicV1[12] = {'D', 'A', 'F', 0, 'L', 'I',
                                 'S', 'T', 0,   0, 0,   0};
constexpr uint8_t MagicV2[12] = {'D', 'A', 'F', 0,   'L', 'I',
                                 'S', 'T', 'R', 'E', 'V', '2'};

// Version 2: 48-byte header, variable records, data in directory order.
inline Bytes buildV2(const std::vector<Entry>& entries) {
    Bytes directory;
    uint32_t offset = 0;
    for (const Entry& e : entries) {
        put16(directory, e.flags);
        if (e.flags & 0x2) {
            put32(directory, e.number);
        } else {
            directory.insert(directory.end(), e.name.begin(), e.name.end());
            if (e.terminateName) directory.push_back(0);
        }
        put32(directory, e.offset.value_or(offset));
        put32(directory, e.storedSize.value_or(uint32_t(e.data.size())));
        put32(directory, e.unpackedSize);
        offset += uint32_t(e.data.size());
    }
    uint32_t dataStart = 48 + uint32_t(directory.size());
    Bytes out(MagicV2, MagicV2 + 12);
    put32(out, dataStart);
    put32(out, 0);
    const char tag[20] = "lyrenta test";
    out.insert(out.end(), tag, tag + 20);
    put32(out, dataStart + offset);
    put32(out, uint32_t(entries.size()));
    out.insert(out.end(), directory.begin(), directory.end());
    for (const Entry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// Version 1: 108-byte header, fixed 100-byte records with offsets from the
// origin.
inline Bytes buildV1(const std::vector<Entry>& entries) {
    uint32_t dataStart = 108 + 100 * uint32_t(entries.size());
    Bytes out(MagicV1, MagicV1 + 12);
    put32(out, dataStart);
    out.resize(104, 0);
    put32(out, uint32_t(entries.size()));
    uint32_t offset = dataStart;
    for (const Entry& e : entries) {
        put32(out, e.flags);
        Bytes name(84, 0);
        std::memcpy(name.data(), e.name.data(),
                    e.name.size() < 84 ? e.name.size() : 84);
        out.insert(out.end(), name.begin(), name.end());
        put32(out, e.offset.value_or(offset));
        put32(out, e.storedSize.value_or(uint32_t(e.data.size())));
        put32(out, e.unpackedSize);
        offset += uint32_t(e.data.size());
    }
    for (const Entry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

inline Bytes build(int version, const std::vector<Entry>& entries) {
    return version == 1 ? buildV1(entries) : buildV2(entries);
}

// CRC-32/MPEG-2 bit by bit: the reference the table-driven code is checked
// against.
inline uint32_t referenceCrc(const uint8_t* data, size_t count,
                             uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < count; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline Bytes trailer(uint32_t length, uint32_t crc) {
    Bytes out = bytesOf("LyrentaInstaller");
    put32(out, length);
    put32(out, crc);
    return out;
}

inline Bytes trailerFor(const Bytes& package) {
    return trailer(uint32_t(package.size()),
                   referenceCrc(package.data(), package.size()));
}

// image, package, trailer, then whatever follows the trailer.
inline Bytes makeSetup(const Bytes& image, const Bytes& package,
                       const Bytes& appended = {}) {
    Bytes out = image;
    out.insert(out.end(), package.begin(), package.end());
    Bytes t = trailerFor(package);
    out.insert(out.end(), t.begin(), t.end());
    out.insert(out.end(), appended.begin(), appended.end());
    return out;
}

// A small package that most tests can share.
inline Bytes samplePackage() {
    return buildV2({stored("/date", "Mon Mar 22 11:05:17 2004\n"),
                    compressed("/res/installoptions.xml", textBytes(3000, 1)),
                    stored("/files/readme.txt", "read me"),
                    numbered(7, bytesOf("numbered"))});
}

// The headers of a PE image, 1024 bytes, just enough for the certificate
// table lookup: DOS header, PE signature, COFF header and an optional header
// whose security data directory (index 4) the caller fills in.
constexpr uint32_t PeAt = 0x80;

struct PeLayout {
    uint16_t magic = 0x10B;  // 0x20B for PE32+
    uint32_t directoryCount = 16;
    int optionalSizeDelta = 0;  // SizeOfOptionalHeader against the standard
};

inline Bytes peHeaders(const PeLayout& layout) {
    Bytes out(1024, 0);
    out[0] = 'M';
    out[1] = 'Z';
    poke32(out, 0x3C, PeAt);
    out[PeAt] = 'P';
    out[PeAt + 1] = 'E';
    const uint32_t coff = PeAt + 4;
    out[coff] = 0x4C;  // i386
    out[coff + 1] = 0x01;
    bool plus = layout.magic == 0x20B;
    int optionalSize = (plus ? 240 : 224) + layout.optionalSizeDelta;
    out[coff + 16] = uint8_t(optionalSize);
    out[coff + 17] = uint8_t(optionalSize >> 8);
    const uint32_t optional = coff + 20;
    out[optional] = uint8_t(layout.magic);
    out[optional + 1] = uint8_t(layout.magic >> 8);
    poke32(out, optional + (plus ? 108 : 92), layout.directoryCount);
    return out;
}

inline uint32_t securityDirectoryAt(uint16_t magic) {
    return PeAt + 24 + (magic == 0x20B ? 112 : 96) + 4 * 8;
}

// The security directory holds a file offset and a size.
inline void setSecurityDirectory(Bytes& file, uint16_t magic, uint32_t start,
                                 uint32_t size) {
    poke32(file, securityDirectoryAt(magic), start);
    poke32(file, securityDirectoryAt(magic) + 4, size);
}

}  // namespace testpkg
