#include "tools/pack/PackageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "package/Crc.h"
#include "package/LittleEndian.h"
#include "package/PackageWriter.h"
#include "tools/pack/ToolMessages.h"

namespace fs = std::filesystem;

namespace {

bool startsWithMagic(const uint8_t* base, uint32_t size) {
    if (size < PackageMagicSize) return false;
    return std::memcmp(base, PackageMagicV2, PackageMagicSize) == 0 ||
           std::memcmp(base, PackageMagicV1, PackageMagicSize) == 0;
}

// Words the fault after locatePackageIn has refused the file. The decision
// is locatePackageIn's alone; this only looks again at the end of the file
// to say which check failed.
std::string describeMissingPackage(const uint8_t* base, uint32_t size) {
    if (size <= TrailerSize) return "too short for a setup or a package";
    uint32_t window = size < TrailerSearchWindow ? size : TrailerSearchWindow;
    for (uint32_t d = TrailerSize; d < window; ++d) {
        const uint8_t* trailer = base + (size - d);
        if (std::memcmp(trailer, TrailerMagic, TrailerMagicSize) != 0) continue;
        uint32_t length = le32(trailer + TrailerMagicSize);
        uint32_t stored = le32(trailer + TrailerMagicSize + 4);
        uint32_t at = size - d;
        if (length > at)
            return "trailer gives a package length of " +
                   std::to_string(length) + " bytes, more than the " +
                   std::to_string(at) + " bytes before it";
        uint32_t crc = CrcInitial;
        crcUpdate(&crc, trailer - length, length);
        if (crc != stored) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "package CRC mismatch (trailer 0x%08x, package "
                          "0x%08x)",
                          unsigned(stored), unsigned(crc));
            return text;
        }
        break;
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
    return true;
}

bool PackageFile::findPackage(std::string* fault) {
    const uint8_t* base = view_.viewBase();
    uint32_t size = view_.fileSize();
    const uint8_t* located = nullptr;
    uint32_t locatedLength = 0;
    bool hasTrailer = view_.locatePackage(&located, &locatedLength) == ImageOk;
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
    *fault = describeMissingPackage(base, size);
    return false;
}

bool PackageFile::open(const std::string& path, std::string* fault) {
    if (!mapFile(path, fault) || !findPackage(fault)) return false;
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
        return false;
    }
    return true;
}
