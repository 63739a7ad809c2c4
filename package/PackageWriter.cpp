#include "package/PackageWriter.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

namespace {

void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void setU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

constexpr uint64_t Limit32 = std::numeric_limits<uint32_t>::max();

}  // namespace

PackageWriter::PackageWriter(const std::string& tag)
    : tag_(tag.substr(0, PackageTagSize - 1)) {}

PackageWriter::~PackageWriter() = default;

bool PackageWriter::packData(const uint8_t* data, size_t size, int level,
                             PackedData* out) {
    if (uint64_t(size) > Limit32) return false;
    uLongf bound = compressBound(uLong(size));
    std::vector<uint8_t> packed;
    packed.resize(bound);
    uLongf packedSize = bound;
    // zlib wants a non-null source even for an empty one.
    static const uint8_t nothing = 0;
    int rc = compress2(packed.data(), &packedSize, size ? data : &nothing,
                       uLong(size), level);
    if (rc != Z_OK) return false;
    if (packedSize >= size) {
        *out = storedData(data, size);
        return true;
    }
    packed.resize(packedSize);
    packed.shrink_to_fit();
    out->bytes = std::move(packed);
    out->compressed = true;
    out->unpackedSize = uint32_t(size);
    return true;
}

PackedData PackageWriter::storedData(const uint8_t* data, size_t size) {
    PackedData stored;
    stored.bytes.assign(data, data + size);
    return stored;
}

bool PackageWriter::addNamed(const std::string& name, PackedData data) {
    if (name.size() > PackageMaxNameLength) return false;
    if (name.find('\0') != std::string::npos) return false;
    Entry entry;
    entry.flags = data.compressed ? EntryCompressed : 0;
    entry.name = name;
    entry.data = std::move(data);
    entries_.push_back(std::move(entry));
    return true;
}

void PackageWriter::addNumbered(uint32_t number, PackedData data) {
    Entry entry;
    entry.flags = uint16_t(EntryNumbered | (data.compressed ? EntryCompressed : 0));
    entry.number = number;
    entry.data = std::move(data);
    entries_.push_back(std::move(entry));
}

bool PackageWriter::build(std::vector<uint8_t>* package) const {
    uint64_t directorySize = 0;
    uint64_t dataSize = 0;
    for (const Entry& entry : entries_) {
        directorySize += 2 + (entry.flags & EntryNumbered ? 4 : entry.name.size() + 1) + 12;
        dataSize += entry.data.bytes.size();
    }
    uint64_t dataStart = PackageHeaderSizeV2 + directorySize;
    uint64_t total = dataStart + dataSize;
    if (total > Limit32 || entries_.size() > Limit32) return false;

    std::vector<uint8_t>& out = *package;
    out.clear();
    out.reserve(size_t(total));
    out.insert(out.end(), PackageMagicV2, PackageMagicV2 + PackageMagicSize);
    putU32(out, uint32_t(dataStart));
    putU32(out, 0);  // reserved
    uint8_t tag[PackageTagSize] = {};
    std::memcpy(tag, tag_.data(), tag_.size());
    out.insert(out.end(), tag, tag + PackageTagSize);
    putU32(out, uint32_t(total));
    putU32(out, uint32_t(entries_.size()));

    uint32_t offset = 0;  // from dataStart
    for (const Entry& entry : entries_) {
        putU16(out, entry.flags);
        if (entry.flags & EntryNumbered) {
            putU32(out, entry.number);
        } else {
            out.insert(out.end(), entry.name.begin(), entry.name.end());
            out.push_back(0);
        }
        putU32(out, offset);
        putU32(out, uint32_t(entry.data.bytes.size()));
        putU32(out, entry.data.unpackedSize);
        offset += uint32_t(entry.data.bytes.size());
    }
    for (const Entry& entry : entries_)
        out.insert(out.end(), entry.data.bytes.begin(), entry.data.bytes.end());
    return true;
}

void PackageWriter::makeTrailer(const uint8_t* package, uint32_t length,
                                uint8_t trailer[24]) {
    std::memcpy(trailer, TrailerMagic, TrailerMagicSize);
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, package, length);
    setU32(trailer + TrailerMagicSize, length);
    setU32(trailer + TrailerMagicSize + 4, crc);
}
