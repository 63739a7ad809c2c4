#include "tools/pack/PeImage.h"

#include <cstring>

#include "package/LittleEndian.h"

namespace {

constexpr uint32_t DosHeaderSize = 64;
constexpr uint32_t PeOffsetField = 0x3C;
constexpr uint8_t PeSignature[4] = {'P', 'E', 0, 0};
constexpr uint32_t CoffHeaderSize = 20;
constexpr uint32_t SectionCountField = 2;  // inside the COFF header
constexpr uint32_t SymbolTableField = 8;   // inside the COFF header
constexpr uint32_t SymbolCountField = 12;  // inside the COFF header
constexpr uint32_t SymbolSize = 18;
constexpr uint32_t OptionalHeaderSizeField = 16;  // inside the COFF header
// The same offset in PE32 and PE32+ optional headers.
constexpr uint32_t ChecksumField = 64;
constexpr uint32_t HeadersSizeField = 60;
constexpr uint32_t SectionHeaderSize = 40;
constexpr uint32_t RawSizeField = 16;     // inside a section header
constexpr uint32_t RawPointerField = 20;  // inside a section header

}  // namespace

bool readPeLayout(const uint8_t* base, size_t size, PeLayout* layout) {
    if (size < DosHeaderSize || base[0] != 'M' || base[1] != 'Z') return false;
    uint64_t pe = le32(base + PeOffsetField);
    uint64_t coff = pe + sizeof PeSignature;
    uint64_t optional = coff + CoffHeaderSize;
    if (optional > size ||
        std::memcmp(base + pe, PeSignature, sizeof PeSignature) != 0)
        return false;
    uint32_t sections = le16(base + coff + SectionCountField);
    uint32_t optionalSize = le16(base + coff + OptionalHeaderSizeField);
    uint64_t table = optional + optionalSize;
    if (optionalSize < ChecksumField + 4 ||
        table + uint64_t(sections) * SectionHeaderSize > size)
        return false;
    uint64_t end = le32(base + optional + HeadersSizeField);
    for (uint32_t i = 0; i < sections; ++i) {
        const uint8_t* header = base + table + uint64_t(i) * SectionHeaderSize;
        uint32_t rawSize = le32(header + RawSizeField);
        if (rawSize == 0) continue;
        uint64_t sectionEnd =
            uint64_t(le32(header + RawPointerField)) + rawSize;
        if (sectionEnd > end) end = sectionEnd;
    }
    // An unstripped image keeps the COFF symbol table behind its sections,
    // followed by its string table (whose first 4 bytes are its size).
    uint64_t symbols = le32(base + coff + SymbolTableField);
    if (symbols != 0) {
        uint64_t strings =
            symbols +
            uint64_t(le32(base + coff + SymbolCountField)) * SymbolSize;
        uint64_t symbolsEnd = strings;
        if (strings + 4 <= size) symbolsEnd += le32(base + strings);
        if (symbolsEnd > end) end = symbolsEnd;
    }
    // The checksum sums 16-bit words: a field at an odd offset would split
    // two of them (the loader wants the headers aligned anyway).
    if (end > 0xFFFFFFFFull || (optional + ChecksumField) % 2 != 0)
        return false;
    layout->checksumAt = uint32_t(optional + ChecksumField);
    layout->imageEnd = uint32_t(end);
    return true;
}

void PeChecksum::add(const uint8_t* bytes, size_t count) {
    // A 64-bit sum cannot overflow for any file below 2^48 bytes; the carries
    // are folded back once at the end, which gives the same 16 bits as
    // folding after every word.
    size_t i = 0;
    // A piece that begins inside a word completes it: its first byte is the
    // word's high byte.
    if (odd_ && count > 0) {
        sum_ += uint64_t(bytes[0]) << 8;
        odd_ = false;
        i = 1;
    }
    for (; i + 1 < count; i += 2) sum_ += le16(bytes + i);
    if (i < count) {
        sum_ += bytes[i];
        odd_ = true;
    }
}

uint32_t PeChecksum::finish(uint64_t fileLength) const {
    uint64_t sum = sum_;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + fileLength);
}

uint32_t computePeChecksum(const uint8_t* base, size_t size,
                           const PeLayout& layout) {
    PeChecksum checksum;
    size_t field = layout.checksumAt;
    checksum.add(base, field < size ? field : size);
    if (field + 4 < size) checksum.add(base + field + 4, size - field - 4);
    return checksum.finish(size);
}
