#include "tools/pack/PackageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "package/Crc.h"
#include "package/LittleEndian.h"
#include "package/PackageWriter.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ToolMessages.h"

namespace fs = std::filesystem;

namespace {

bool startsWithMagic(const uint8_t* base, uint32_t size) {
    if (size < PackageMagicSize) return false;
    return std::memcmp(base, PackageMagicV2, PackageMagicSize) == 0 ||
           std::memcmp(base, PackageMagicV1, PackageMagicSize) == 0;
}

// Whether the trailer magic at `at` begins a whole trailer whose package lies
// in front of it with the CRC the trailer states: a setup's own trailer, not
// one of the copies of the magic that the setup program itself holds.
bool isTrailerAt(const uint8_t* base, uint32_t size, uint32_t at) {
    if (uint64_t(at) + TrailerSize > size) return false;
    uint32_t length = le32(base + at + TrailerMagicSize);
    uint32_t stored = le32(base + at + TrailerMagicSize + 4);
    if (length > at || !startsWithMagic(base + at - length, length))
        return false;
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, base + at - length, length);
    return crc == stored;
}

// Words the fault after the locator has refused the file, from what the
// locator itself found (so a signed setup's certificate table is known).
std::string describeMissingPackage(const PackageLocation& location,
                                   const uint8_t* base, uint32_t size) {
    if (size <= TrailerSize) return "too short for a setup or a package";
    // Whatever a search of the rest meets (the program holds the trailer's
    // magic too), a program whose own sections run past the end was cut.
    PeLayout layout;
    const bool isProgram = readPeLayout(base, size, &layout);
    if (isProgram && size < layout.imageEnd)
        return "the file ends inside its program: cut short? (the program's "
               "sections reach to byte " +
               std::to_string(layout.imageEnd) + ", the file has " +
               std::to_string(size) + ")";
    switch (location.fault) {
    case LocateFault::LengthTooLarge:
        return "trailer gives a package length of " +
               std::to_string(location.statedLength) +
               " bytes, more than the " + std::to_string(location.trailerAt) +
               " bytes before it";
    case LocateFault::CrcMismatch: {
        char text[96];
        std::snprintf(text, sizeof text,
                      "package CRC mismatch (trailer 0x%08x, package 0x%08x)",
                      unsigned(location.storedCrc),
                      unsigned(location.computedCrc));
        return text;
    }
    default: break;
    }
    if (location.signedImage)
        return "no package: a signed image without a valid \"LyrentaInstaller\""
               " trailer in front of its certificate table at offset " +
               std::to_string(location.searchEnd);
    const uint32_t window =
        size < TrailerSearchWindow ? size : TrailerSearchWindow;
    // A trailer further from the end than the setup looks: something was
    // appended to a setup.
    for (uint32_t d = window; d + TrailerSize <= size; ++d) {
        if (std::memcmp(base + (size - d), TrailerMagic, TrailerMagicSize) ==
                0 &&
            isTrailerAt(base, size, size - d))
            return "no package: its \"LyrentaInstaller\" trailer ends " +
                   std::to_string(d - TrailerSize) +
                   " bytes before the end of the file, and the setup looks "
                   "only at the last " +
                   std::to_string(TrailerSearchWindow) +
                   ": were bytes appended to the setup?";
    }
    // A trailer whose magic is mostly there was damaged, not cut off.
    int alike = 0;
    for (uint32_t k = 0; k < TrailerMagicSize; ++k)
        alike += base[size - TrailerSize + k] == uint8_t(TrailerMagic[k]);
    if (alike >= int(TrailerMagicSize / 2))
        return "no package: the trailer at its end is damaged (its magic is "
               "not \"LyrentaInstaller\")";
    // A program without a trailer: a bare stub, or a setup that lost its end.
    // Its headers say where the program's own bytes end, whatever strings
    // the program holds.
    if (isProgram) {
        if (size > layout.imageEnd)
            return "the file ends before its trailer: cut short? (" +
                   std::to_string(size - layout.imageEnd) +
                   " bytes follow the program, and no \"LyrentaInstaller\" "
                   "trailer ends them)";
        return "this is a setup stub without a package: build one with `" +
               std::string(ToolName) + " build --stub STUB DIR -o SETUP`";
    }
    if (size >= 2 && base[0] == 'M' && base[1] == 'Z') {
        const uint8_t* end = base + size;
        for (const uint8_t* at = base; at + PackageMagicSize <= end; ++at) {
            at = static_cast<const uint8_t*>(
                std::memchr(at, PackageMagicV2[0], size_t(end - at)));
            if (!at || at + PackageMagicSize > end) break;
            if (std::memcmp(at, PackageMagicV2, PackageMagicSize) == 0)
                return "the file ends before its trailer: cut short? (it "
                       "holds a package but no \"LyrentaInstaller\" "
                       "trailer at its end)";
        }
        return "this is a setup stub without a package: build one with `" +
               std::string(ToolName) + " build --stub STUB DIR -o SETUP`";
    }
    return "no package: neither a DAF magic at its start nor a valid "
           "\"LyrentaInstaller\" trailer at its end";
}

std::string describeDirectoryFault(const DirectoryFault& fault) {
    const std::string unread = "package directory cannot be read: ";
    switch (fault.kind) {
    case DirectoryFault::BadMagic: return unread + "bad magic";
    case DirectoryFault::HeaderCut: return unread + "the header is cut short";
    case DirectoryFault::BadDataStart:
        return unread + "the data would start inside the header";
    case DirectoryFault::EntriesCut:
        return unread + "the entry list is cut short (the header announces " +
               std::to_string(fault.announced) +
               " entries, the package ends after " +
               std::to_string(fault.complete) + ")";
    case DirectoryFault::NoMemory: return unread + "out of memory";
    case DirectoryFault::None: break;
    }
    return unread + "unknown fault";
}

}  // namespace

bool findSharedBytes(const std::vector<PackageEntry>& entries,
                     SharedBytes* found) {
    std::vector<uint32_t> order;
    order.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].storedSize != 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&entries](uint32_t a, uint32_t b) {
        return entries[a].offset < entries[b].offset ||
               (entries[a].offset == entries[b].offset && a < b);
    });
    // In offset order, an entry overlaps an earlier one exactly when it
    // begins before the furthest end seen so far.
    uint64_t furthestEnd = 0;
    uint32_t furthest = 0;
    for (uint32_t index : order) {
        const PackageEntry& entry = entries[index];
        if (entry.offset < furthestEnd) {
            found->first = std::min(furthest, index);
            found->second = std::max(furthest, index);
            return true;
        }
        furthestEnd = uint64_t(entry.offset) + entry.storedSize;
        furthest = index;
    }
    return false;
}

std::string describeShared(const std::vector<PackageEntry>& entries,
                           const SharedBytes& shared) {
    auto one = [&entries](uint32_t index) {
        const PackageEntry& entry = entries[index];
        return std::to_string(index) + " " +
               (entry.isNumbered() ? "#" + std::to_string(entry.number)
                                   : quoteName(entry.name));
    };
    return "entries " + one(shared.first) + " and " + one(shared.second) +
           " share stored bytes";
}

PackageFile::PackageFile() = default;

PackageFile::~PackageFile() = default;

bool PackageFile::mapFile(const std::string& path, std::string* fault) {
    std::error_code ec;
    fs::file_status status = fs::status(fs::path(path), ec);
    if (!fs::exists(status)) {
        *fault = "no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        *fault = "is a directory";
        return false;
    }
    // A FIFO would hold the open until somebody writes to it, and none of
    // these can be mapped.
    if (!fs::is_regular_file(status)) {
        *fault = notAFile();
        return false;
    }
    uintmax_t size = fs::file_size(fs::path(path), ec);
    if (!ec && size == 0) {
        *fault = "empty file: no package";
        return false;
    }
    if (!ec && size > 0xFFFFFFFFu) {
        *fault = "file of 4 GiB or more: no package";
        return false;
    }
    int code = view_.mapFile(path.c_str());
    if (code == ImageCannotOpen) {
        // Only for the message: ask the C library why.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        *fault = std::string("cannot open: ") +
                 (probe ? "refused" : std::strerror(errno));
        if (probe) std::fclose(probe);
        return false;
    }
    if (code != ImageOk) {
        *fault = "cannot map the file (code " + std::to_string(code) + ")";
        return false;
    }
    base_ = view_.viewBase();
    size_ = view_.fileSize();
    return true;
}

bool PackageFile::readStandardInput(std::string* fault) {
    std::string why;
    if (!readWholeFile(fs::path(StandardStreamName), &owned_, &why)) {
        *fault = why;
        return false;
    }
    if (owned_.empty()) {
        *fault = "empty input: no package";
        return false;
    }
    base_ = owned_.data();
    size_ = uint32_t(owned_.size());
    return true;
}

bool PackageFile::findPackage(std::string* fault) {
    const uint8_t* base = base_;
    uint32_t size = size_;
    const uint8_t* located = nullptr;
    uint32_t locatedLength = 0;
    const PackageLocation location = locatePackageDetailed(base, size);
    bool hasTrailer = location.fault == LocateFault::None;
    if (hasTrailer) {
        located = location.package;
        locatedLength = location.length;
    }
    bool bare = startsWithMagic(base, size);
    // In a file that begins with a DAF magic, a valid trailer counts only
    // when its package is this whole file (a setup without a program), not
    // when it belongs to some setup stored as the last entry.
    if (hasTrailer && (!bare || located == base)) {
        kind_ = Setup;
        package_ = located;
        length_ = locatedLength;
        return true;
    }
    if (bare) {
        kind_ = BarePackage;
        package_ = base;
        length_ = size;
        return true;
    }
    *fault = describeMissingPackage(location, base, size);
    return false;
}

bool PackageFile::open(const std::string& path, std::string* fault) {
    bool read = path == StandardStreamName ? readStandardInput(fault)
                                           : mapFile(path, fault);
    if (!read || !findPackage(fault)) return false;
    // The archive only reads; the stream wants a writable block type.
    if (!stream_.attachMemory(const_cast<uint8_t*>(package_), length_,
                              nullptr)) {
        *fault = "empty package";
        return false;
    }
    DirectoryFault why;
    archive_.reset(PackageArchive::openArchive(stream_, &why));
    if (!archive_) {
        *fault = describeDirectoryFault(why);
        // A directory that reaches past the file's end points at a file
        // cut short as a whole, not at a damaged directory.
        if (why.kind != DirectoryFault::EntriesCut && length_ >= 16 &&
            le32(package_ + 12) > length_)
            *fault += ": the file ends before its directory does, cut short?";
        return false;
    }
    return true;
}

bool parseNumberedName(const std::string& name, uint32_t* number) {
    if (name.size() < 2 || name.size() > 11 || name[0] != '#') return false;
    uint64_t value = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + unsigned(name[i] - '0');
    }
    if (value > 0xFFFFFFFFu) return false;
    *number = uint32_t(value);
    return true;
}

long findEntryByUserName(PackageArchive& archive, const std::string& name) {
    const PackageDirectory* directory = archive.directory();
    if (!directory) return -1;
    const std::vector<PackageEntry>& entries = directory->entries;
    uint32_t number = 0;
    bool numbered = parseNumberedName(name, &number);
    std::string rooted = !name.empty() && name[0] != '/' ? "/" + name : name;
    for (size_t i = entries.size(); i-- > 0;) {
        const PackageEntry& entry = entries[i];
        if (numbered ? entry.isNumbered() && entry.number == number
                     : !entry.isNumbered() && entry.name == name)
            return long(i);
    }
    if (numbered || rooted == name) return -1;
    for (size_t i = entries.size(); i-- > 0;)
        if (!entries[i].isNumbered() && entries[i].name == rooted)
            return long(i);
    return -1;
}
