#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

// Two entries whose stored bytes overlap, as indexes into `entries`. A
// package the packer wrote never has them; a crafted one can point every
// record at one blob and so make a small package inflate without end.
struct SharedBytes {
    uint32_t first = 0;
    uint32_t second = 0;
};
bool findSharedBytes(const std::vector<PackageEntry>& entries,
                     SharedBytes* found);
// "entries 0 "/a" and 3 "/b" share stored bytes", for the messages.
std::string describeShared(const std::vector<PackageEntry>& entries,
                           const SharedBytes& shared);

// A setup or a bare package opened for reading, through the same mapping,
// trailer check and archive the setup itself uses.
class PackageFile {
public:
    enum Kind {
        Setup,        // a program, then the package and its trailer
        BarePackage,  // the file begins with a DAF magic
    };

    PackageFile();
    virtual ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // False with the fault: the file cannot be read, holds no trailer or a
    // damaged one, or its package's directory cannot be read. The path "-"
    // reads standard input.
    bool open(const std::string& path, std::string* fault);

    Kind kind() const { return kind_; }
    PackageArchive& archive() { return *archive_; }
    // The whole file as read: program, package and trailer.
    const uint8_t* fileBytes() const { return base_; }
    uint32_t fileSize() const { return size_; }
    const uint8_t* packageBytes() const { return package_; }
    uint32_t packageLength() const { return length_; }

private:
    bool mapFile(const std::string& path, std::string* fault);
    bool readStandardInput(std::string* fault);
    bool findPackage(std::string* fault);

    ImageView view_;
    std::vector<uint8_t> owned_;  // standard input's bytes
    const uint8_t* base_ = nullptr;
    uint32_t size_ = 0;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> archive_;
    Kind kind_ = Setup;
    const uint8_t* package_ = nullptr;
    uint32_t length_ = 0;
};

// Whether `name` is "#N", the way list shows a numbered entry; N in *number.
bool parseNumberedName(const std::string& name, uint32_t* number);
// The index of the entry a user names: "/x" exactly, "x" as "/x", "#N" the
// numbered entry N; the last one when several match, as the setup's lookup
// takes the last. -1 when there is none.
long findEntryByUserName(PackageArchive& archive, const std::string& name);
