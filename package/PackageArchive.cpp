#include "package/PackageArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/ByteStream.h"
#include "core/TextString.h"
#include "package/LittleEndian.h"

namespace {

constexpr uint32_t MagicSize = 12;
constexpr uint8_t MagicV1[MagicSize] = {'D', 'A', 'F', 0, 'L', 'I',
                                        'S', 'T', 0,   0, 0,   0};
constexpr uint8_t MagicV2[MagicSize] = {'D', 'A', 'F', 0,   'L', 'I',
                                        'S', 'T', 'R', 'E', 'V', '2'};

constexpr uint32_t HeaderSizeV1 = 108;
constexpr uint32_t EntryCountOffsetV1 = 104;
constexpr uint32_t EntrySizeV1 = 100;
constexpr uint32_t NameFieldV1 = 84;
constexpr uint32_t HeaderSizeV2 = 48;
constexpr uint32_t EntryCountOffsetV2 = 44;
constexpr uint32_t NameLimitV2 = 80;  // including the NUL
constexpr uint32_t DataStartOffset = 12;
// The smallest version 2 record: flags, an empty name, offset and sizes.
constexpr uint32_t MinEntrySizeV2 = 2 + 1 + 12;

// Deflate cannot expand its input by more than about 1032 times; an entry
// that claims more than this cannot inflate to its unpackedSize, so it is
// refused before its output buffer is allocated.
constexpr uint64_t MaxInflateRatio = 1032;
constexpr uint64_t InflateSlack = 1024;

// Reads exactly `count` bytes, or fails. A memory stream answers in one
// read; a file stream may need several.
bool readExact(ByteStream& stream, void* destination, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t got = 0;
    while (got < count) {
        uint32_t done = 0;
        if (!stream.read(out + got, count - got, &done) || done == 0)
            return false;
        got += done;
    }
    return true;
}

// Remembers the stream position (the package origin) and puts it back when
// the operation ends, so that between operations the stream always stands at
// the origin.
class OriginKeeper {
public:
    explicit OriginKeeper(ByteStream& stream)
        : stream_(stream), origin_(stream.seek(0, SeekCurrent)) {}
    ~OriginKeeper() { stream_.seek(int32_t(origin_), SeekBegin); }
    OriginKeeper(const OriginKeeper&) = delete;
    OriginKeeper& operator=(const OriginKeeper&) = delete;

    uint32_t origin() const { return origin_; }
    // Bytes of the stream from the origin on; 0 when the size is unknown.
    uint32_t room() {
        uint32_t size = 0;
        if (!stream_.querySize(&size) || size < origin_) return 0;
        return size - origin_;
    }
    // The caller has checked that origin + offset fits in 32 bits.
    void seekTo(uint32_t offset) {
        stream_.seek(int32_t(origin_ + offset), SeekBegin);
    }

private:
    ByteStream& stream_;
    uint32_t origin_;
};

uint8_t* allocateEntry(uint32_t size) {
    // malloc(0) may answer null; an empty entry is still a loaded entry.
    return static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
}

bool startsWithIgnoringCase(const std::string& name, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (name.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (asciiLower(static_cast<unsigned char>(name[i])) !=
            asciiLower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

void EntryDataDeleter::operator()(uint8_t* data) const {
    PackageArchive::freeEntryData(data);
}

PackageArchive::PackageArchive(ByteStream& stream) : stream_(stream) {}

PackageArchive::~PackageArchive() = default;

PackageArchive* PackageArchive::openArchive(ByteStream& stream,
                                            DirectoryFault* fault) {
    PackageArchive* archive = new (std::nothrow) PackageArchive(stream);
    if (archive == nullptr) {
        if (fault != nullptr) fault->kind = DirectoryFault::NoMemory;
        return nullptr;
    }
    if (!archive->readDirectory()) {
        if (fault != nullptr) *fault = archive->fault_;
        delete archive;
        return nullptr;
    }
    archive->loaded_ = true;
    return archive;
}

bool PackageArchive::readDirectory() {
    OriginKeeper keeper(stream_);
    uint8_t header[HeaderSizeV1];
    fault_.kind = DirectoryFault::BadMagic;
    if (!readExact(stream_, header, MagicSize)) return false;
    uint32_t headerSize;
    if (std::memcmp(header, MagicV1, MagicSize) == 0) {
        version_ = 1;
        headerSize = HeaderSizeV1;
    } else if (std::memcmp(header, MagicV2, MagicSize) == 0) {
        version_ = 2;
        headerSize = HeaderSizeV2;
    } else {
        return false;
    }
    fault_.kind = DirectoryFault::HeaderCut;
    if (!readExact(stream_, header + MagicSize, headerSize - MagicSize))
        return false;
    uint32_t dataStart = le32(header + DataStartOffset);
    fault_.kind = DirectoryFault::BadDataStart;
    if (dataStart < headerSize) return false;

    // What the stream holds behind the header bounds how many entries can
    // exist, so a damaged count cannot make the reader reserve gigabytes.
    uint32_t room = keeper.room();
    room = room > headerSize ? room - headerSize : 0;
    uint32_t count = le32(
        header + (version_ == 1 ? EntryCountOffsetV1 : EntryCountOffsetV2));
    fault_.kind = DirectoryFault::EntriesCut;
    fault_.announced = count;
    bool read = version_ == 1 ? readEntriesV1(count, room)
                              : readEntriesV2(count, room, dataStart);
    fault_.complete = uint32_t(directory_.entries.size());
    if (read) fault_ = DirectoryFault();
    return read;
}

// Version 1 records are fixed 100-byte entries whose offsets are already
// measured from the origin; they become the same records as version 2, so
// the walking callers see one directory shape for both versions.
bool PackageArchive::readEntriesV1(uint32_t count, uint32_t room) {
    directory_.entries.reserve(std::min(count, room / EntrySizeV1));
    uint8_t raw[EntrySizeV1];
    for (uint32_t i = 0; i < count; ++i) {
        if (!readExact(stream_, raw, EntrySizeV1)) return false;
        PackageEntry entry;
        // Version 1 has no numbered entries: only the compressed bit counts.
        entry.flags = uint16_t(le32(raw) & EntryCompressed);
        const char* name = reinterpret_cast<const char*>(raw + 4);
        entry.name.assign(name, std::find(name, name + NameFieldV1, '\0'));
        entry.offset = le32(raw + 88);
        entry.storedSize = le32(raw + 92);
        entry.unpackedSize = le32(raw + 96);
        directory_.entries.push_back(std::move(entry));
    }
    directory_.entryCount = count;
    return true;
}

// An entry list cut short fails the open: the records behind the cut would
// otherwise be read from the entry data.
bool PackageArchive::readEntriesV2(uint32_t count, uint32_t room,
                                   uint32_t dataStart) {
    directory_.entries.reserve(std::min(count, room / MinEntrySizeV2));
    for (uint32_t i = 0; i < count; ++i) {
        PackageEntry entry;
        uint8_t field[12];
        if (!readExact(stream_, field, 2)) return false;
        entry.flags = le16(field);
        if (entry.isNumbered()) {
            if (!readExact(stream_, field, 4)) return false;
            entry.number = le32(field);
        } else {
            // Byte by byte up to and including the NUL, never more than 80
            // bytes: a name that fills 80 bytes without a NUL is cut there.
            char name[NameLimitV2];
            uint32_t length = 0;
            while (length < NameLimitV2) {
                if (!readExact(stream_, name + length, 1)) return false;
                if (name[length] == '\0') break;
                ++length;
            }
            entry.name.assign(name, length);
        }
        if (!readExact(stream_, field, 12)) return false;
        // An offset that does not fit in 32 bits lies beyond any package; it
        // is pinned to the largest value so that a load of it fails.
        uint64_t offset = uint64_t(dataStart) + le32(field);
        entry.offset = uint32_t(std::min<uint64_t>(offset, UINT32_MAX));
        entry.storedSize = le32(field + 4);
        entry.unpackedSize = le32(field + 8);
        directory_.entries.push_back(std::move(entry));
    }
    directory_.entryCount = count;
    return true;
}

int PackageArchive::formatVersion() const {
    return loaded_ ? version_ : 0;
}

const PackageDirectory* PackageArchive::directory() const {
    return loaded_ ? &directory_ : nullptr;
}

int PackageArchive::findEntry(const char* name) const {
    if (!loaded_ || name == nullptr) return -1;
    const std::vector<PackageEntry>& entries = directory_.entries;
    // From the back: when two entries share a name, the later one wins.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].isNumbered()) continue;
        if (entries[i].name == name) return int(i);
    }
    return -1;
}

bool PackageArchive::entryExists(const char* name) const {
    return findEntry(name) >= 0;
}

uint8_t* PackageArchive::loadEntry(const char* name, uint32_t* size) {
    int index = findEntry(name);
    if (index < 0) return nullptr;
    return loadEntryAt(uint32_t(index), size);
}

uint8_t* PackageArchive::loadEntryAt(uint32_t index, uint32_t* size) {
    if (!loaded_ || index >= directory_.entries.size()) return nullptr;
    const PackageEntry& entry = directory_.entries[index];
    uint8_t* data = loadData(entry);
    if (data != nullptr && size != nullptr)
        *size = entry.isCompressed() ? entry.unpackedSize : entry.storedSize;
    return data;
}

bool PackageArchive::loadEntryText(const char* name, std::string* text) {
    text->clear();
    uint32_t size = 0;
    EntryData data(loadEntry(name, &size));
    if (!data) return false;
    text->assign(reinterpret_cast<const char*>(data.get()), size);
    return true;
}

void PackageArchive::freeEntryData(uint8_t* data) {
    std::free(data);
}

uint8_t* PackageArchive::readStored(const PackageEntry& entry) {
    // Loads from the main thread and the install worker share the stream's
    // one position: remember, seek, read and restore happen under one lock.
    SlimLockHold guard(streamLock_);
    OriginKeeper keeper(stream_);
    uint64_t end = uint64_t(entry.offset) + entry.storedSize;
    if (end > keeper.room()) return nullptr;
    uint8_t* stored = allocateEntry(entry.storedSize);
    if (stored == nullptr) return nullptr;
    if (entry.storedSize == 0) return stored;
    keeper.seekTo(entry.offset);
    if (!readExact(stream_, stored, entry.storedSize)) {
        std::free(stored);
        return nullptr;
    }
    return stored;
}

// A compressed entry is handed out only when it inflates to exactly its
// unpackedSize: shorter output would give the caller bytes that were never
// written, longer output is cut by zlib and reported as an error.
const uint8_t* PackageArchive::storedInMemory(const PackageEntry& entry) {
    SlimLockHold guard(streamLock_);
    if (stream_.block() == nullptr) return nullptr;
    OriginKeeper keeper(stream_);
    uint64_t end = uint64_t(entry.offset) + entry.storedSize;
    if (end > keeper.room()) return nullptr;
    return stream_.block() + keeper.origin() + entry.offset;
}

uint8_t* PackageArchive::loadData(const PackageEntry& entry) {
    if (entry.isCompressed() &&
        entry.unpackedSize >
            uint64_t(entry.storedSize) * MaxInflateRatio + InflateSlack)
        return nullptr;
    // Inflated straight from the mapped package when it is one: no copy of
    // the packed bytes, and half the memory while the entry loads.
    const uint8_t* mapped =
        entry.isCompressed() ? storedInMemory(entry) : nullptr;
    uint8_t* stored = mapped == nullptr ? readStored(entry) : nullptr;
    if (mapped == nullptr && (stored == nullptr || !entry.isCompressed()))
        return stored;

    uint8_t* unpacked = allocateEntry(entry.unpackedSize);
    if (unpacked == nullptr) {
        std::free(stored);
        return nullptr;
    }
    uLongf length = entry.unpackedSize;
    int result =
        uncompress(unpacked, &length, mapped != nullptr ? mapped : stored,
                   entry.storedSize);
    std::free(stored);
    if (result != Z_OK || length != entry.unpackedSize) {
        std::free(unpacked);
        return nullptr;
    }
    return unpacked;
}

int PackageArchive::extractExactEntryToFile(const char* target,
                                            const char* name) {
    const int index = findEntry(name);
    return index >= 0 ? extractEntryAtToFile(target, uint32_t(index)) : -1;
}

int PackageArchive::extractEntryAtToFile(const char* target, uint32_t index) {
    if (!loaded_ || target == nullptr || index >= directory_.entries.size())
        return -1;
    uint32_t size = 0;
    EntryData data(loadEntryAt(index, &size));
    if (!data) return -1;
    ByteStream file;
    if (!file.openFile(target, StreamFlagsExtract)) return -1;
    uint32_t written = 0;
    bool ok = file.write(data.get(), size, &written);
    return ok && written == size ? 0 : -1;
}

int PackageArchive::extractEntryToFile(const char* target, const char* prefix) {
    if (!loaded_ || target == nullptr || prefix == nullptr) return -1;
    const std::vector<PackageEntry>& entries = directory_.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isNumbered()) continue;
        if (!startsWithIgnoringCase(entries[i].name, prefix)) continue;
        uint32_t size = 0;
        EntryData data(loadEntryAt(uint32_t(i), &size));
        if (!data) continue;  // an unloadable match: try the next one
        ByteStream file;
        if (!file.openFile(target, StreamFlagsExtract)) return -1;
        uint32_t written = 0;
        bool ok = file.write(data.get(), size, &written);
        return ok && written == size ? 0 : -1;
    }
    return -1;
}
