#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SlimLock.h"

class ByteStream;

enum EntryFlags : uint16_t {
    EntryCompressed = 0x1,  // data is a zlib stream
    EntryNumbered = 0x2,    // carries a number instead of a name
};

// One directory record, the same for both container versions: offset is
// already measured from the package origin.
struct PackageEntry {
    uint16_t flags = 0;
    uint32_t number = 0;  // only with EntryNumbered
    std::string name;     // only without EntryNumbered
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t unpackedSize = 0;

    bool isNumbered() const { return (flags & EntryNumbered) != 0; }
    bool isCompressed() const { return (flags & EntryCompressed) != 0; }
};

struct PackageDirectory {
    uint32_t entryCount = 0;
    std::vector<PackageEntry> entries;  // package order
};

// Why a package's directory could not be read, for tools that explain it;
// the setup only needs to know that it could not.
struct DirectoryFault {
    enum Kind {
        None,
        BadMagic,      // neither DAF magic at the origin
        HeaderCut,     // the stream ends inside the header
        BadDataStart,  // the data would begin inside the header
        EntriesCut,    // the stream ends inside the entry list
        NoMemory,
    };
    Kind kind = None;
    uint32_t announced = 0;  // EntriesCut: the header's entry count
    uint32_t complete = 0;   // EntriesCut: records read whole before the end
};

// Releases a buffer handed out by a load; see EntryData.
struct EntryDataDeleter {
    void operator()(uint8_t* data) const;
};
using EntryData = std::unique_ptr<uint8_t[], EntryDataDeleter>;

// The DAF container: reads its directory once, then hands out any entry by
// name or by index, inflating compressed entries. Loads from two threads are
// serialised, because they move the one shared stream's position.
class PackageArchive {
public:
    // A new archive over the stream positioned at the package origin, or null.
    // The stream is not owned and must outlive the archive.
    // With `fault`, why it is null.
    static PackageArchive* openArchive(ByteStream& stream,
                                       DirectoryFault* fault = nullptr);

    virtual ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    int formatVersion() const;
    // Entries of either version in package order; null when nothing is
    // loaded. Walking callers skip EntryNumbered entries.
    const PackageDirectory* directory() const;

    bool entryExists(const char* name) const;
    // A new buffer owned by the caller (freeEntryData), or null. The out size
    // is unpackedSize for a compressed entry, storedSize otherwise.
    uint8_t* loadEntry(const char* name, uint32_t* size);
    uint8_t* loadEntryAt(uint32_t index, uint32_t* size);
    static void freeEntryData(uint8_t* data);
    // The entry's bytes as they are stored (8-bit text, nothing converted);
    // false, with `text` emptied, when it is missing or cannot be read.
    bool loadEntryText(const char* name, std::string* text);
    // 0 on success, -1 on failure.
    int extractEntryToFile(const char* target, const char* prefix);
    // The entry named exactly `name` (the last of that name), or the entry
    // at `index`, into `target`: 0 on success, -1 when it is missing,
    // cannot be loaded or the file cannot be written whole.
    int extractExactEntryToFile(const char* target, const char* name);
    int extractEntryAtToFile(const char* target, uint32_t index);

private:
    explicit PackageArchive(ByteStream& stream);
    bool readDirectory();
    bool readEntriesV1(uint32_t count, uint32_t room);
    bool readEntriesV2(uint32_t count, uint32_t room, uint32_t dataStart);
    // Index of the last entry named exactly `name`, or -1.
    int findEntry(const char* name) const;
    uint8_t* loadData(const PackageEntry& entry);
    // The entry's stored bytes, read under the stream lock; null when they
    // do not lie inside the stream.
    uint8_t* readStored(const PackageEntry& entry);
    // The entry's stored bytes where the stream is a block of memory (the
    // setup's own mapped image), or null: they inflate from there without a
    // copy.
    const uint8_t* storedInMemory(const PackageEntry& entry);

    ByteStream& stream_;
    int version_ = 0;
    PackageDirectory directory_;
    DirectoryFault fault_;
    bool loaded_ = false;
    SlimLock streamLock_;
};
