/*
 * Builds a package in memory from entries collected beforehand. Payloads come from packData or
 * storedData and are queued by addNamed or addNumbered; build then turns the queue into records,
 * has headerAndDirectory write the front part, and appends the payloads in the same order. That
 * shared order is what makes the directory's offsets correct. directoryEnd supplies the buffer
 * size that the cursor relies on, so it and headerAndDirectory must agree on the record layout.
 */
#include "package/PackageWriter.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

namespace {

// Writes little-endian fields one after the other into a buffer that was
// sized for the whole package beforehand.
class Cursor {
public:
    // No bounds are checked here, so the buffer must already have room for everything that will be
    // written.
    explicit Cursor(uint8_t* at) : at_(at) {}
    void u16(uint16_t value) {
        *at_++ = uint8_t(value);
        *at_++ = uint8_t(value >> 8);
    }
    void u32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            *at_++ = uint8_t(value >> shift);
    }
    void bytes(const void* data, size_t count) {
        // An empty source may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (count) std::memcpy(at_, data, count);
        at_ += count;
    }

private:
    uint8_t* at_;
};

constexpr uint64_t Limit32 = std::numeric_limits<uint32_t>::max();

}  // namespace

PackageWriter::PackageWriter(const std::string& tag)
    : tag_(tag.substr(0, PackageTagSize - 1)) {}

PackageWriter::~PackageWriter() = default;

bool PackageWriter::packData(const uint8_t* data, size_t size, int level,
                             PackedData* out) {
    // Checked before the casts below, because unpackedSize and the sizes in a record are 32-bit
    // fields.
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
    // Empty data also ends here, since a zlib stream has a header and checksum even with nothing
    // inside.
    if (packedSize >= size) {
        *out = storedData(data, size);
        return true;
    }
    packed.resize(packedSize);
    // The buffer was sized for the worst case; the spare capacity would otherwise stay allocated
    // as long as the payload does.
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

// Entries are appended without looking for an equal name, so a duplicate becomes a second record.
bool PackageWriter::addNamed(const std::string& name, PackedData data) {
    if (name.size() > PackageMaxNameLength) return false;
    // A record ends its name with a NUL, so one inside the name would make a reader take the
    // following fields from the wrong place.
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
    entry.flags =
        uint16_t(EntryNumbered | (data.compressed ? EntryCompressed : 0));
    entry.number = number;
    entry.data = std::move(data);
    entries_.push_back(std::move(entry));
}

// Each record takes 2 bytes of flags, 4 for a number or else the name with its NUL, and 12 for
// offset, stored size and unpacked size. A single entry named "/date" gives 48 + 2 + 6 + 12 = 68.
uint64_t PackageWriter::directoryEnd(const std::vector<Record>& records) {
    uint64_t size = PackageHeaderSizeV2;
    for (const Record& record : records)
        size += 2 +
                (record.flags & EntryNumbered ? 4 : record.name.size() + 1) +
                12;
    return size;
}

bool PackageWriter::headerAndDirectory(const std::string& tag,
                                       const std::vector<Record>& records,
                                       uint64_t dataSize,
                                       std::vector<uint8_t>* out) {
    uint64_t dataStart = directoryEnd(records);
    uint64_t total = dataStart + dataSize;
    // Refused before out is touched. Once this passes, the casts below lose nothing, and the
    // running offset cannot wrap as long as dataSize is the sum of the stored sizes.
    if (total > Limit32 || records.size() > Limit32) return false;

    // Sized once, then filled field by field.
    out->assign(size_t(dataStart), 0);
    Cursor at(out->data());
    at.bytes(PackageMagicV2, PackageMagicSize);
    at.u32(uint32_t(dataStart));
    at.u32(0);  // reserved
    uint8_t tagBytes[PackageTagSize] = {};
    // Cut here too, because this static function may be given a tag the constructor never
    // shortened; the zeroed array supplies the padding and the final NUL.
    std::string kept = tag.substr(0, PackageTagSize - 1);
    std::memcpy(tagBytes, kept.data(), kept.size());
    at.bytes(tagBytes, PackageTagSize);
    at.u32(uint32_t(total));
    at.u32(uint32_t(records.size()));

    uint32_t offset = 0;  // from dataStart
    for (const Record& record : records) {
        at.u16(record.flags);
        if (record.flags & EntryNumbered) {
            at.u32(record.number);
        } else {
            at.bytes(record.name.data(), record.name.size());
            at.bytes("", 1);
        }
        at.u32(offset);
        at.u32(record.storedSize);
        at.u32(record.unpackedSize);
        offset += record.storedSize;
    }
    return true;
}

// The queue stays intact, so more entries can be added and the package built again. On false, the
// output vector keeps its old content.
bool PackageWriter::build(std::vector<uint8_t>* package) const {
    std::vector<Record> records;
    uint64_t dataSize = 0;
    for (const Entry& entry : entries_) {
        if (entry.data.bytes.size() > Limit32) return false;
        Record record;
        record.flags = entry.flags;
        record.number = entry.number;
        record.name = entry.name;
        record.storedSize = uint32_t(entry.data.bytes.size());
        record.unpackedSize = entry.data.unpackedSize;
        records.push_back(std::move(record));
        dataSize += entry.data.bytes.size();
    }
    if (!headerAndDirectory(tag_, records, dataSize, package)) return false;
    package->reserve(package->size() + size_t(dataSize));
    for (const Entry& entry : entries_)
        package->insert(package->end(), entry.data.bytes.begin(),
                        entry.data.bytes.end());
    return true;
}

// The CRC covers the package bytes only, not the trailer's own fields.
void PackageWriter::makeTrailer(const uint8_t* package, uint32_t length,
                                uint8_t trailer[24]) {
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, package, length);
    Cursor out(trailer);
    out.bytes(TrailerMagic, TrailerMagicSize);
    out.u32(length);
    out.u32(crc);
}
