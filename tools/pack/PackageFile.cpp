#include "tools/pack/PackageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "package/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

bool startsWithMagic(const uint8_t* base, uint32_t size) {
    if (size < PackageMagicSize) return false;
    return std::memcmp(base, PackageMagicV2, PackageMagicSize) == 0 ||
           std::memcmp(base, PackageMagicV1, PackageMagicSize) == 0;
}

// Words the fault after the locator has refused the file, from what the
// locator itself found (so a signed setup's certificate table is known).
std::string describeMissingPackage(const PackageLocation& location,
                                   uint32_t size) {
    if (size <= TrailerSize) return "too short for a setup or a package";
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
    return "no package: neither a DAF magic at its start nor a valid "
           "\"LyrentaInstaller\" trailer at its end";
}

}  // namespace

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
    const PackageLocation location = view_.locatePackageDetailed();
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
    *fault = describeMissingPackage(location, size);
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
    archive_.reset(PackageArchive::openArchive(stream_));
    if (!archive_) {
        *fault =
            "package directory cannot be read (bad magic, header or "
            "data start)";
        return false;
    }
    return true;
}
