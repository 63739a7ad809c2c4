#include "install/InstallRecordFile.h"

#include <cstring>
#include <vector>

#include "core/Handles.h"
#include "install/InstallLog.h"
#include "install/InstallRecordNote.h"

namespace {

constexpr char RecordFileName[] = "install.rec";

// The full path the system holds for an open handle (what was really
// opened), in the "\\?\" form the call gives; empty when unknown.
std::string finalPathOf(HANDLE handle) {
    char buffer[MAX_PATH * 2];
    const DWORD length = GetFinalPathNameByHandleA(
        handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof buffer) return std::string();
    return std::string(buffer, length);
}

// Whether `file`, opened at `path`, is a plain file under that very name:
// not a link, nor what a link planted at the name leads to (Wine opens a
// link's target whatever the flags ask, and shows no link attribute).
bool isOwnFile(HANDLE file, const std::string& path) {
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic,
                                      sizeof basic) ||
        (basic.FileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return false;
    KernelHandle folder(CreateFileA(
        path.substr(0, cut + 1).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return false;
    std::string expected = finalPathOf(folder.get());
    if (expected.empty()) return false;
    if (expected.back() != '\\') expected += '\\';
    expected += path.substr(cut + 1);
    return lstrcmpiA(expected.c_str(), finalPathOf(file).c_str()) == 0;
}

// The record at `path` for appending, never through a link: created new
// where nothing is (a dangling link counts as something), else opened as
// it is and kept only when it is a plain file of that name.
HANDLE openOwnRecord(const std::string& path) {
    const DWORD access =
        FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES;
    HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
        return file;
    file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE || isOwnFile(file, path)) return file;
    CloseHandle(file);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
}

uint64_t joinWords(DWORD high, DWORD low) {
    return (uint64_t(high) << 32) | low;
}

}  // namespace

InstallRecordFile::~InstallRecordFile() {
    close();
}

bool InstallRecordFile::open(const std::string& path) {
    close();
    // Appending only: every write lands at the end, whatever another
    // writer of the same record did meanwhile.
    file_ = openOwnRecord(path);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) {
        close();
        return false;
    }
    path_ = path;
    sizeAtOpen_ = uint64_t(size.QuadPart);
    endsMidLine_ = false;
    std::string start;
    if (size.QuadPart == 0) {
        start = InstallRecordHeader;
        start += '\n';
    } else {
        // The last byte: a line cut by a kill or a full disk gets its end,
        // or the next item would merge into it and damage the record.
        LARGE_INTEGER last;
        last.QuadPart = size.QuadPart - 1;
        char byte = '\n';
        DWORD got = 0;
        if (SetFilePointerEx(file_, last, nullptr, FILE_BEGIN) &&
            ReadFile(file_, &byte, 1, &got, nullptr) && got == 1 &&
            byte != '\n')
            start = InstallRecordCutMark;
    }
    if (!start.empty() && !writeAtEnd(start)) {
        close();
        return false;
    }
    return true;
}

bool InstallRecordFile::writeBytes(const std::string& bytes, DWORD* done) {
    return WriteFile(file_, bytes.data(), DWORD(bytes.size()), done, nullptr) !=
           0;
}

bool InstallRecordFile::writeAtEnd(const std::string& bytes) {
    DWORD done = 0;
    const bool whole = writeBytes(bytes, &done) && done == bytes.size();
    if (done > 0) endsMidLine_ = bytes[done - 1] != '\n';
    return whole;
}

void InstallRecordFile::close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

bool InstallRecordFile::append(const RecordItem& item) {
    run_.push_back(item);
    bool written = false;
    if (isOpen()) {
        std::string line = formatRecordLine(item);
        // A line of this run cut short (the disk was full, and has room
        // again) is ended and marked first, as a cut found at open is:
        // merged into this one, it would damage the whole record.
        if (endsMidLine_) line.insert(0, InstallRecordCutMark);
        written = writeAtEnd(line);
    }
    // The install log ("/LOG=") tells the same story in words, also when
    // the record could not be opened; after the record, so that an item
    // the log names is in the record, whenever the run is stopped.
    if (log_ != nullptr && log_->isOpen())
        log_->write(describeRecordItem(item));
    return written;
}

void InstallRecordFile::installationBegins(const std::string& installDir) {
    append(RecordItem::begin(installDir));
}

void InstallRecordFile::sharedLibraryRaised(const std::string& path,
                                            bool existedBefore) {
    append(RecordItem::sharedLibrary(path, existedBefore));
    noteSharedRaise(path, existedBefore, &noteCreated_);
}

void InstallRecordFile::keyCreated(HKEY root, const std::string& path) {
    append(RecordItem::key(recordRootOf(root), path));
}

void InstallRecordFile::valueWritten(HKEY root, const std::string& path,
                                     const std::string& name, DWORD type,
                                     const std::string& written,
                                     DWORD previousType,
                                     const std::string* previous) {
    // A secret written through the plain path still never reaches the file.
    if (isSecretValueName(name)) {
        secretWritten(root, path, name, previous != nullptr);
        return;
    }
    const RecordValue now{type, written};
    RecordValue before{previousType, previous != nullptr ? *previous : ""};
    const RecordItem item =
        RecordItem::value(recordRootOf(root), path, name, now,
                          previous != nullptr ? &before : nullptr);
    // Data written again unchanged needs no note: there is nothing to
    // write back.
    if (previous != nullptr && before != now)
        noteReplacedValue(item, &noteCreated_);
    append(item);
}

void InstallRecordFile::secretWritten(HKEY root, const std::string& path,
                                      const std::string& name,
                                      bool existedBefore) {
    append(RecordItem::secret(recordRootOf(root), path, name, existedBefore));
}

void InstallRecordFile::folderCreated(const std::string& path) {
    append(RecordItem::folder(path));
}

void InstallRecordFile::fileWritten(const std::string& path, bool existedBefore,
                                    uint64_t size, uint64_t time) {
    append(RecordItem::file(path, existedBefore, size, time));
}

void InstallRecordFile::linkWritten(const std::string& path, bool existedBefore,
                                    uint64_t size, uint64_t time) {
    append(RecordItem::link(path, existedBefore, size, time));
}

void InstallRecordFile::forgetThisRun(
    const std::vector<RecordItem>& stillWritten) {
    run_.clear();
    if (path_.empty()) return;
    close();
    if (sizeAtOpen_ == 0) {
        DeleteFileA(path_.c_str());
        if (noteCreated_) removeInstallNote();
        return;
    }
    HANDLE file =
        CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(sizeAtOpen_);
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
        SetEndOfFile(file)) {
        std::string lines;
        for (const RecordItem& item : stillWritten)
            lines += formatRecordLine(item);
        DWORD written = 0;
        if (!lines.empty())
            WriteFile(file, lines.data(), DWORD(lines.size()), &written,
                      nullptr);
    }
    CloseHandle(file);
}

std::string installRecordPath(const std::string& installDir) {
    std::string path = installDir;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + RecordFileName;
}

bool readWholeFile(const std::string& path, std::string* bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char buffer[16384];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) &&
           got > 0)
        bytes->append(buffer, got);
    CloseHandle(file);
    return ok;
}

bool fileStamp(const std::string& path, uint64_t* size, uint64_t* time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    *size = joinWords(data.nFileSizeHigh, data.nFileSizeLow);
    *time = joinWords(data.ftLastWriteTime.dwHighDateTime,
                      data.ftLastWriteTime.dwLowDateTime);
    return true;
}

bool pathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

LONG setRecordedValue(const RegistryKey& key, const std::string& name,
                      const RecordValue& value) {
    // The system adds a NUL to text data it was not given when the byte
    // after the data is one, so the copy ends in one that is not.
    std::string data = value.bytes;
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ ||
                      value.type == REG_MULTI_SZ;
    if (text) data += '\x7f';
    return key.setValue(name.empty() ? nullptr : name.c_str(), value.type,
                        data.data(), DWORD(value.bytes.size()));
}

HKEY recordRootKey(RecordRoot root) {
    switch (root) {
    case RecordRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RecordRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RecordRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

RecordRoot recordRootOf(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return RecordRoot::LocalMachine;
    if (root == HKEY_CLASSES_ROOT) return RecordRoot::ClassesRoot;
    return RecordRoot::CurrentUser;
}
