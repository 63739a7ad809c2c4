#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ChangeRecorder.h"
#include "core/RegistryKey.h"
#include "install/InstallRecord.h"

// The install record in the installation folder, appended one line at a
// time. Each line goes to the file with one write as soon as its item has
// happened, so that a setup that is stopped midway leaves every item done
// so far on disk; the record is never rewritten, only added to.
class InstallLog;

class InstallRecordFile : public ChangeRecorder {
public:
    // Each item is also told, in words, to `log` when not null ("/LOG=").
    explicit InstallRecordFile(InstallLog* log = nullptr) : log_(log) {}
    // Where the items are told in words; null: no log.
    InstallLog* log() const { return log_; }
    ~InstallRecordFile() override;
    InstallRecordFile(const InstallRecordFile&) = delete;
    InstallRecordFile& operator=(const InstallRecordFile&) = delete;

    // Opens `path` for appending, creating it with the header when it is
    // missing or empty. A record whose last line was cut (a kill or a full
    // disk in the middle of a line) first gets its line end and the cut
    // mark, so that the next item starts a line of its own instead of
    // merging into the cut one, and the reader leaves the cut one out.
    // False when it cannot be opened; every later call is then passed
    // over, so an installation goes on without a record.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    void close();

    // Appends the item's line; false when it was not written whole. After
    // a line cut short (a full disk), the next starts behind the cut mark,
    // as after a cut found by open(). The item is also kept for this run
    // (also when no record could be opened), so that a rollback can undo
    // exactly this run's changes.
    bool append(const RecordItem& item);

    // This run's items, oldest first.
    const std::vector<RecordItem>& itemsThisRun() const { return run_; }
    // After a rollback: the record as it was before this run, followed by
    // `stillWritten` (what the rollback could not undo, as it is now); a
    // record this run created is deleted, and so is the install note if
    // this run made it.
    void forgetThisRun(const std::vector<RecordItem>& stillWritten = {});

    void installationBegins(const std::string& installDir);
    void sharedLibraryRaised(const std::string& path, bool existedBefore);

    // ChangeRecorder: each change becomes its line at once.
    void keyCreated(HKEY root, const std::string& path) override;
    void valueWritten(HKEY root, const std::string& path,
                      const std::string& name, DWORD type,
                      const std::string& written, DWORD previousType,
                      const std::string* previous) override;
    void secretWritten(HKEY root, const std::string& path,
                       const std::string& name, bool existedBefore) override;
    void folderCreated(const std::string& path) override;
    void fileWritten(const std::string& path, bool existedBefore, uint64_t size,
                     uint64_t time) override;
    void linkWritten(const std::string& path, bool existedBefore, uint64_t size,
                     uint64_t time) override;

protected:
    // Writes `bytes` at the record's end; `done` receives how many were
    // written. Virtual: a test cuts a write short, as a full disk does.
    virtual bool writeBytes(const std::string& bytes, DWORD* done);

private:
    // Writes at the end and notes whether the record now ends inside a
    // line; false when not all of `bytes` were written.
    bool writeAtEnd(const std::string& bytes);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    InstallLog* log_;
    std::string path_;
    uint64_t sizeAtOpen_ = 0;
    // The last write stopped inside a line: the next one starts with the
    // cut mark.
    bool endsMidLine_ = false;
    // This run made the install note (InstallRecordNote.h).
    bool noteCreated_ = false;
    std::vector<RecordItem> run_;
};

// The record file of an installation folder.
std::string installRecordPath(const std::string& installDir);

// The whole file as bytes; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string* bytes);

// A file's size and last-write time as the record keeps them; false when
// it does not exist.
bool fileStamp(const std::string& path, uint64_t* size, uint64_t* time);
bool pathExists(const std::string& path);

// Sets the value to exactly the recorded type and bytes (text without a NUL
// stays without one), as a rollback and the uninstaller write data back.
LONG setRecordedValue(const RegistryKey& key, const std::string& name,
                      const RecordValue& value);

// The predefined key of a record root.
HKEY recordRootKey(RecordRoot root);

// The record root of a predefined key (HKEY_CURRENT_USER for any other).
RecordRoot recordRootOf(HKEY root);
