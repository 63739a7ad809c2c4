#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/RegistryKey.h"
#include "install/InstallRecord.h"

// The install record in the installation folder, appended one line at a
// time. Each line goes to the file with one write as soon as its item has
// happened, so that a setup that is stopped midway leaves every item done
// so far on disk; the record is never rewritten, only added to.
class InstallLog;

class InstallRecordFile {
public:
    // Each item is also told, in words, to `log` when not null ("/LOG=").
    explicit InstallRecordFile(InstallLog* log = nullptr) : log_(log) {}
    ~InstallRecordFile();
    InstallRecordFile(const InstallRecordFile&) = delete;
    InstallRecordFile& operator=(const InstallRecordFile&) = delete;

    // Opens `path` for appending, creating it with the header when it is
    // missing or empty. False when it cannot be opened; every later call is
    // then passed over, so an installation goes on without a record.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    void close();

    // Appends the item's line; false when it was not written whole.
    bool append(const RecordItem& item);

    // What the installation steps call, each right after its change. They
    // read what the line needs (a file's size and time) themselves.
    void installationBegins(const std::string& installDir);
    void fileWritten(const std::string& path, bool existedBefore);
    void linkWritten(const std::string& path, bool existedBefore);
    void folderCreated(const std::string& path);
    // Every level of `path` from the position `firstCreated` on, as the
    // folder helper reports the levels it created.
    void foldersCreated(const std::string& path, size_t firstCreated);
    void sharedLibraryRaised(const std::string& path, bool existedBefore);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    InstallLog* log_;
};

// The record file of an installation folder.
std::string installRecordPath(const std::string& installDir);

// The whole file as bytes; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string* bytes);

// A file's size and last-write time as the record keeps them; false when
// it does not exist.
bool fileStamp(const std::string& path, uint64_t* size, uint64_t* time);
bool pathExists(const std::string& path);

// The predefined key of a record root.
HKEY recordRootKey(RecordRoot root);

// Creates or opens root\path with `key`; every level of the path that did
// not exist is recorded, parents first (record may be null or closed).
// Returns the registry's result.
LONG createRecordedKey(InstallRecordFile* record, RecordRoot root,
                       const char* path, RegistryKey* key,
                       REGSAM access = KEY_READ | KEY_WRITE);
// Sets the value `name` of the open key root\path to exactly `size` bytes
// of `data`, recording the value it replaced. The key must be open for
// reading as well as writing.
LONG setRecordedValue(InstallRecordFile* record, const RegistryKey& key,
                      RecordRoot root, const char* path, const char* name,
                      DWORD type, const void* data, DWORD size);
