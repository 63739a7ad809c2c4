/*
 * Writes registry keys and values and reports them to an optional recorder once the system has
 * accepted them. RecordedKey carries its root and full path from create or open into the setters,
 * so a key opened relative to another is still recorded by its full path. The ordinary setters
 * keep one order: read the old value, write, read the stored result back, report both. Two free
 * functions serve the steps that make folders and files.
 */
#include "core/ChangeRecorder.h"

#include <cstring>

namespace {

// As the steps opened their keys before: a verb tree is deleted below one.
constexpr REGSAM ReadWrite = KEY_ALL_ACCESS;

// An empty side adds no backslash: "" with "Software" gives "Software", so a path built from an
// empty prefix does not begin with a separator.
std::string joinKey(const std::string& parent, const std::string& child) {
    if (parent.empty()) return child;
    if (child.empty()) return parent;
    std::string key = parent;
    key += '\\';
    key += child;
    return key;
}

}  // namespace

void recordFoldersCreated(ChangeRecorder* recorder, const std::string& path,
                          size_t firstCreated) {
    if (recorder == nullptr) return;
    // For "C:\A\B\C" with firstCreated 4, the searches end at 6 and then at 8, reporting "C:\A\B"
    // and "C:\A\B\C". A position at or past the end reports nothing.
    for (size_t end = firstCreated; end < path.size();) {
        end = path.find('\\', end + 1);
        if (end == std::string::npos) end = path.size();
        recorder->folderCreated(path.substr(0, end));
    }
}

// On failure neither output is touched.
bool handleStamp(HANDLE file, uint64_t* size, uint64_t* time) {
    // The size and the time alone: the whole by-handle information also
    // asks the volume for its serial number, a request per file that the
    // record never reads.
    LARGE_INTEGER length;
    FILETIME written;
    if (!GetFileSizeEx(file, &length) ||
        !GetFileTime(file, nullptr, nullptr, &written))
        return false;
    *size = uint64_t(length.QuadPart);
    *time = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return true;
}

LONG RecordedKey::createBelow(HKEY parent, const std::string& prefix,
                              const char* path) {
    // If a level fails later on, this object holds no open key, while the levels created before it
    // exist and are already recorded.
    key_.close();
    std::string rest = path != nullptr ? path : "";
    // Level by level: the system makes missing parents silently, and only
    // a level's own create says whether that level was new.
    RegistryKey current;
    HKEY at = parent;
    std::string done = prefix;
    // With no level to walk, key_ gets its own handle on the parent, and nothing is recorded.
    if (rest.empty()) {
        LONG result = current.create(parent, "", ReadWrite);
        if (result == ERROR_SUCCESS) key_ = std::move(current);
        path_ = prefix;
        return result;
    }
    // "A\\B" with a doubled backslash yields "A", "" and "B"; the empty level is skipped, as is
    // the one after a trailing backslash.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        const std::string level = rest.substr(start, end - start);
        start = end + 1;
        if (level.empty()) continue;
        RegistryKey next;
        DWORD disposition = 0;
        LONG result = next.create(at, level.c_str(), ReadWrite, &disposition);
        if (result != ERROR_SUCCESS) return result;
        done = joinKey(done, level);
        if (disposition == REG_CREATED_NEW_KEY && recorder_ != nullptr)
            recorder_->keyCreated(root_, done);
        // next goes out of scope with each pass, so its handle moves to current, which keeps the
        // parent of the following level open.
        current = std::move(next);
        at = current.get();
    }
    key_ = std::move(current);
    path_ = done;
    return ERROR_SUCCESS;
}

LONG RecordedKey::create(HKEY root, const char* path) {
    root_ = root;
    return createBelow(root, "", path);
}

LONG RecordedKey::create(const RecordedKey& parent, const char* path) {
    root_ = parent.root_;
    return createBelow(parent.get(), parent.path_, path);
}

LONG RecordedKey::open(HKEY root, const char* path, REGSAM access) {
    root_ = root;
    // Root and path are set whether or not the open succeeds; the returned code tells.
    path_ = path != nullptr ? path : "";
    return key_.open(root, path, access);
}

LONG RecordedKey::open(const RecordedKey& parent, const char* path,
                       REGSAM access) {
    root_ = parent.root_;
    path_ = joinKey(parent.path_, path != nullptr ? path : "");
    return key_.open(parent.get(), path, access);
}

// Has to run ahead of the write, which destroys the old data. Without a recorder the read is
// saved, and noteWrite ignores the blank state.
RecordedKey::Before RecordedKey::before(const char* name) const {
    Before state;
    if (recorder_ != nullptr)
        state.existed =
            key_.queryBytes(name, &state.bytes, &state.type) == ERROR_SUCCESS;
    return state;
}

void RecordedKey::noteWrite(const char* name, const Before& before, DWORD type,
                            const void* data, DWORD size) const {
    if (recorder_ == nullptr) return;
    // What the registry now holds, read back: a text value may be stored
    // with one byte more than was given, and the uninstaller compares
    // against exactly what is stored.
    std::string written;
    DWORD writtenType = REG_NONE;
    // The write has already succeeded, so a failed read-back must not lose the record: the
    // caller's own bytes and type stand in.
    if (key_.queryBytes(name, &written, &writtenType) != ERROR_SUCCESS) {
        written.assign(static_cast<const char*>(data), size);
        writtenType = type;
    }
    // A null name and an empty one both mean the key's default value, recorded as "".
    recorder_->valueWritten(root_, path_, name != nullptr ? name : "",
                            writtenType, written, before.type,
                            before.existed ? &before.bytes : nullptr);
}

LONG RecordedKey::setValue(const char* name, DWORD type, const void* data,
                           DWORD size) const {
    const Before state = before(name);
    LONG result = key_.setValue(name, type, data, size);
    if (result == ERROR_SUCCESS) noteWrite(name, state, type, data, size);
    return result;
}

LONG RecordedKey::setString(const char* name, const char* text,
                            RegistryText storage) const {
    const Before state = before(name);
    LONG result = key_.setString(name, text, storage);
    // The length excludes the terminating NUL and matters only when the read-back fails.
    if (result == ERROR_SUCCESS)
        noteWrite(name, state, REG_SZ, text, DWORD(std::strlen(text)));
    return result;
}

LONG RecordedKey::setStringBytes(const char* name, const char* data,
                                 DWORD length) const {
    const Before state = before(name);
    LONG result = key_.setStringBytes(name, data, length);
    if (result == ERROR_SUCCESS) noteWrite(name, state, REG_SZ, data, length);
    return result;
}

LONG RecordedKey::setDword(const char* name, DWORD value) const {
    return setValue(name, REG_DWORD, &value, sizeof value);
}

LONG RecordedKey::setSecret(const char* name, const char* data,
                            DWORD length) const {
    // Null buffers ask only whether the value exists, so the old secret is not copied into memory.
    const bool existed = recorder_ != nullptr &&
                         RegQueryValueExA(key_.get(), name, nullptr, nullptr,
                                          nullptr, nullptr) == ERROR_SUCCESS;
    // Calls key_ directly: this class's own setStringBytes would pass the secret's bytes to the
    // recorder.
    LONG result = key_.setStringBytes(name, data, length);
    if (result == ERROR_SUCCESS && recorder_ != nullptr)
        recorder_->secretWritten(root_, path_, name != nullptr ? name : "",
                                 existed);
    return result;
}

void RecordedKey::deleteTree(const char* path) const {
    // A missing tree is no error, as neither result is looked at. RegDeleteKeyA refuses a key that
    // still has subkeys, so it comes second.
    RegDeleteTreeA(key_.get(), path);
    RegDeleteKeyA(key_.get(), path);
}
