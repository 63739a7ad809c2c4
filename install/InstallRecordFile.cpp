#include "install/InstallRecordFile.h"

#include <cstring>
#include <vector>

#include "install/InstallLog.h"

namespace {

constexpr char RecordFileName[] = "install.rec";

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
    file_ = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) {
        close();
        return false;
    }
    if (size.QuadPart == 0) {
        std::string header = std::string(InstallRecordHeader) + "\n";
        DWORD written = 0;
        if (!WriteFile(file_, header.data(), DWORD(header.size()), &written,
                       nullptr) ||
            written != header.size()) {
            close();
            return false;
        }
    }
    return true;
}

void InstallRecordFile::close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

bool InstallRecordFile::append(const RecordItem& item) {
    // The install log ("/LOG=") tells the same story in words, also when
    // the record itself could not be opened.
    if (log_ != nullptr && log_->isOpen())
        log_->write(describeRecordItem(item));
    if (!isOpen()) return false;
    std::string line = formatRecordLine(item);
    DWORD written = 0;
    return WriteFile(file_, line.data(), DWORD(line.size()), &written,
                     nullptr) &&
           written == line.size();
}

void InstallRecordFile::installationBegins(const std::string& installDir) {
    append(RecordItem::begin(installDir));
}

void InstallRecordFile::fileWritten(const std::string& path,
                                    bool existedBefore) {
    uint64_t size = 0, time = 0;
    if (!fileStamp(path, &size, &time)) return;
    append(RecordItem::file(path, existedBefore, size, time));
}

void InstallRecordFile::linkWritten(const std::string& path,
                                    bool existedBefore) {
    uint64_t size = 0, time = 0;
    if (!fileStamp(path, &size, &time)) return;
    append(RecordItem::link(path, existedBefore, size, time));
}

void InstallRecordFile::folderCreated(const std::string& path) {
    append(RecordItem::folder(path));
}

void InstallRecordFile::foldersCreated(const std::string& path,
                                       size_t firstCreated) {
    for (size_t end = firstCreated; end < path.size();) {
        end = path.find('\\', end + 1);
        if (end == std::string::npos) end = path.size();
        folderCreated(path.substr(0, end));
    }
}

void InstallRecordFile::sharedLibraryRaised(const std::string& path,
                                            bool existedBefore) {
    append(RecordItem::sharedLibrary(path, existedBefore));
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

HKEY recordRootKey(RecordRoot root) {
    switch (root) {
    case RecordRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RecordRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RecordRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

LONG createRecordedKey(InstallRecordFile* record, RecordRoot root,
                       const char* path, RegistryKey* key, REGSAM access) {
    HKEY top = recordRootKey(root);
    // The system creates missing parents silently: each level that is not
    // there yet is noted first, so that every key made is in the record.
    std::vector<std::string> missing;
    std::string text = path != nullptr ? path : "";
    for (size_t end = 0; end != std::string::npos && record != nullptr;) {
        end = text.find('\\', end + 1);
        std::string level = text.substr(0, end);
        if (level.empty()) continue;
        RegistryKey probe;
        if (probe.open(top, level.c_str(), KEY_READ) != ERROR_SUCCESS)
            missing.push_back(level);
    }
    LONG result = key->create(top, path, access);
    if (result != ERROR_SUCCESS) return result;
    for (const std::string& level : missing) {
        RegistryKey probe;
        if (probe.open(top, level.c_str(), KEY_READ) == ERROR_SUCCESS)
            record->append(RecordItem::key(root, level));
    }
    return result;
}

LONG setRecordedValue(InstallRecordFile* record, const RegistryKey& key,
                      RecordRoot root, const char* path, const char* name,
                      DWORD type, const void* data, DWORD size) {
    RecordValue previous;
    DWORD previousType = REG_NONE;
    bool existed =
        key.queryBytes(name, &previous.bytes, &previousType) == ERROR_SUCCESS;
    previous.type = previousType;
    LONG result = key.setValue(name, type, data, size);
    if (result != ERROR_SUCCESS || record == nullptr) return result;
    // What the registry now holds, read back: a text value may be stored
    // with one byte more than was given, and the uninstaller compares
    // against exactly what is stored.
    RecordValue written;
    DWORD writtenType = REG_NONE;
    if (key.queryBytes(name, &written.bytes, &writtenType) != ERROR_SUCCESS) {
        written.type = type;
        written.bytes.assign(static_cast<const char*>(data), size);
    } else {
        written.type = writtenType;
    }
    record->append(RecordItem::value(root, path, name != nullptr ? name : "",
                                     written, existed ? &previous : nullptr));
    return result;
}
