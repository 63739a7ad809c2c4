#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/RegistryKey.h"

// The one account of what an installation changes on the machine. Every
// step that creates a folder, writes a file or a link, creates a key or
// sets a value tells the recorder right after that one change, with what
// was there before and what it wrote; the uninstaller, a rollback and a
// repair read that account and nothing else. A step never lists what it
// "probably" touched and never compares before and after.
//
// How a step writes through it:
//  - registry: open keys with RecordedKey (below) instead of RegistryKey;
//    create() notes each level it made, the set*() calls note each value
//    with the data it replaced. setSecret() is for data that must never
//    be copied anywhere (a password): only that it was written is noted.
//  - files and links: write the file, then call fileWritten()/linkWritten()
//    with whether it existed and its size and last-write time as left
//    (from the handle that wrote it); folderCreated() for each folder made.
// A null recorder is allowed everywhere: the change is made, unrecorded.
class ChangeRecorder {
public:
    virtual ~ChangeRecorder() = default;

    // `root` is HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT;
    // `path` the key below it.
    virtual void keyCreated(HKEY root, const std::string& path) = 0;
    // The value now holds `type`/`written` (the bytes as stored); before it
    // held `previousType`/`previous`, or nothing when `previous` is null.
    virtual void valueWritten(HKEY root, const std::string& path,
                              const std::string& name, DWORD type,
                              const std::string& written, DWORD previousType,
                              const std::string* previous) = 0;
    // A value whose data is a secret was written; `existedBefore` tells
    // whether the value was there.
    virtual void secretWritten(HKEY root, const std::string& path,
                               const std::string& name, bool existedBefore) = 0;

    virtual void folderCreated(const std::string& path) = 0;
    virtual void fileWritten(const std::string& path, bool existedBefore,
                             uint64_t size, uint64_t time) = 0;
    // A shell link or internet shortcut.
    virtual void linkWritten(const std::string& path, bool existedBefore,
                             uint64_t size, uint64_t time) = 0;
};

// Each level of `path` from the position `firstCreated` on, parents first,
// as createDirectoryPath reports the levels it made.
void recordFoldersCreated(ChangeRecorder* recorder, const std::string& path,
                          size_t firstCreated);

// A file's size and last-write time from a handle open on it.
bool handleStamp(HANDLE file, uint64_t* size, uint64_t* time);

// A registry key that records what is done through it. It remembers its
// root and path, so that keys opened below it record full paths.
class RecordedKey {
public:
    // `recorder` may be null: the writes are made unrecorded.
    explicit RecordedKey(ChangeRecorder* recorder) : recorder_(recorder) {}

    // Creates or opens root\path, recording every level it created,
    // parents first. `root` is one of the three predefined keys above.
    LONG create(HKEY root, const char* path);
    // The same below an open recorded key.
    LONG create(const RecordedKey& parent, const char* path);
    // Opens an existing key (nothing created), by default for reading and
    // writing.
    LONG open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS);
    LONG open(const RecordedKey& parent, const char* path,
              REGSAM access = KEY_ALL_ACCESS);

    // As RegistryKey's, each recording the value with the one it replaced.
    LONG setValue(const char* name, DWORD type, const void* data,
                  DWORD size) const;
    LONG setString(const char* name, const char* text,
                   RegistryText storage) const;
    LONG setStringBytes(const char* name, const char* data, DWORD length) const;
    LONG setDword(const char* name, DWORD value) const;
    // REG_SZ of exactly these bytes, whose data goes nowhere else.
    LONG setSecret(const char* name, const char* data, DWORD length) const;

    // Deletes a subkey tree below this key. Not recorded: what it removes
    // is an older layout of keys this installation writes anew.
    void deleteTree(const char* path) const;

    const RegistryKey& key() const { return key_; }
    HKEY get() const { return key_.get(); }
    bool isOpen() const { return key_.isOpen(); }
    const std::string& path() const { return path_; }

private:
    struct Before {
        bool existed = false;
        DWORD type = REG_NONE;
        std::string bytes;
    };
    Before before(const char* name) const;
    void noteWrite(const char* name, const Before& before, DWORD type,
                   const void* data, DWORD size) const;
    LONG createBelow(HKEY parent, const std::string& prefix, const char* path);
    ChangeRecorder* recorder_;
    HKEY root_ = nullptr;
    std::string path_;
    RegistryKey key_;
};
