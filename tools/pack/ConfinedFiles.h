#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// A file being written is named NAME.partial-PID-N next to NAME until it is
// complete: the process that writes it, and a number that makes it new.
constexpr char PartialInfix[] = ".partial-";

// Which file a path leads to: the device (or volume) and the file number.
// Two paths with one identity are one file, whatever their spelling, links
// or hard links.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    bool known = false;

    bool operator==(const FileIdentity& other) const {
        return known && other.known && device == other.device &&
               file == other.file;
    }
};

// The identity of the file the path names (links followed, as any program
// would open it); false when nothing is there.
bool identifyFile(const std::filesystem::path& path, FileIdentity* identity);
// The same, with the file's size from the same look-up.
bool identifyFile(const std::filesystem::path& path, FileIdentity* identity,
                  uint64_t* size);

// A file below a folder (a payload file) opened for reading without
// following a symbolic link on the way, and checked to be a regular file:
// what is read is what was opened, so a file swapped for a link (or a pipe)
// after the payload was scanned is refused instead of packing whatever the
// link points at.
class ConfinedFile {
public:
    ConfinedFile();
    virtual ~ConfinedFile();
    ConfinedFile(const ConfinedFile&) = delete;
    ConfinedFile& operator=(const ConfinedFile&) = delete;

    // Opens root/relative ("a/b.txt"). False with the reason.
    bool open(const std::filesystem::path& root, const std::string& relative,
              std::string* why);
    // Reads up to `count` bytes at `offset`; fewer only where the file ends.
    bool readAt(uint64_t offset, uint8_t* bytes, size_t count, size_t* got,
                std::string* why);

private:
    void close();

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Writes files below one directory and never through a symbolic link (or a
// junction) met below it: a link in the target folder that points outside
// it would otherwise let a package create and overwrite files there. Each
// file is written under a temporary name and renamed into place once
// complete, so a full disk or a kill never leaves a cut file under the
// final name, and a file being read (the package itself) is never written
// over.
class TreeWriter {
public:
    explicit TreeWriter(const std::filesystem::path& root);
    virtual ~TreeWriter();
    TreeWriter(const TreeWriter&) = delete;
    TreeWriter& operator=(const TreeWriter&) = delete;

    // A file that no write may replace.
    void protect(const FileIdentity& identity) { protected_ = identity; }

    // Whether `name` ("/a/b.txt") can be written without meeting a link, a
    // directory in the file's place, a file in a directory's place or the
    // protected file. Creates nothing; for refusing a package up front.
    bool check(const std::string& name, std::string* why);
    // Creates the directories on the way (never following a link) and
    // writes the file. False with the reason; nothing is left under the
    // final name when it fails.
    bool write(const std::string& name, const uint8_t* bytes, size_t count,
               std::string* why);

private:
    bool walk(const std::string& name, bool create, std::string* why);

    std::filesystem::path root_;
    FileIdentity protected_;
};
