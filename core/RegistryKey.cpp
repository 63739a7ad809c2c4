#include "core/RegistryKey.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace {

std::atomic<RegistryWriteObserver> writeObserver{nullptr};

// The paths of the keys opened while an observer is set, by handle, so
// that a key opened below another one still names its whole path.
std::mutex pathsLock;
std::map<HKEY, std::string>& keyPaths() {
    static std::map<HKEY, std::string> paths;
    return paths;
}

const char* rootName(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS) return "HKEY_USERS";
    return nullptr;
}

std::string pathOf(HKEY key) {
    if (const char* root = rootName(key)) return root;
    std::lock_guard<std::mutex> guard(pathsLock);
    auto found = keyPaths().find(key);
    return found != keyPaths().end() ? found->second : std::string("(key)");
}

void rememberPath(HKEY parent, const char* path, HKEY key) {
    if (writeObserver.load() == nullptr) return;
    std::string full = pathOf(parent);
    if (path != nullptr && *path != '\0') full += std::string("\\") + path;
    std::lock_guard<std::mutex> guard(pathsLock);
    keyPaths()[key] = std::move(full);
}

void forgetPath(HKEY key) {
    std::lock_guard<std::mutex> guard(pathsLock);
    keyPaths().erase(key);
}

}  // namespace

void setRegistryWriteObserver(RegistryWriteObserver observer) {
    writeObserver = observer;
    if (observer == nullptr) {
        std::lock_guard<std::mutex> guard(pathsLock);
        keyPaths().clear();
    }
}

RegistryKey::~RegistryKey() {
    close();
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : key_(other.release()) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        close();
        key_ = other.release();
    }
    return *this;
}

LONG RegistryKey::open(HKEY parent, const char* path, REGSAM access) {
    close();
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(parent, path, 0, access, &key);
    if (result == ERROR_SUCCESS) {
        key_ = key;
        rememberPath(parent, path, key);
    }
    return result;
}

LONG RegistryKey::create(HKEY parent, const char* path, REGSAM access) {
    close();
    HKEY key = nullptr;
    LONG result =
        RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        access, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        key_ = key;
        rememberPath(parent, path, key);
    }
    return result;
}

void RegistryKey::close() {
    if (key_ == nullptr) return;
    if (writeObserver.load() != nullptr) forgetPath(key_);
    RegCloseKey(key_);
    key_ = nullptr;
}

HKEY RegistryKey::release() {
    return std::exchange(key_, nullptr);
}

LONG RegistryKey::queryValue(const char* name, void* buffer, DWORD* size,
                             DWORD* type) const {
    return RegQueryValueExA(key_, name, nullptr, type,
                            static_cast<BYTE*>(buffer), size);
}

LONG RegistryKey::queryBytes(const char* name, std::string* bytes,
                             DWORD* type) const {
    // The value may grow between asking its size and reading it; ask again
    // until one read takes it whole.
    for (;;) {
        DWORD size = 0;
        LONG result =
            RegQueryValueExA(key_, name, nullptr, type, nullptr, &size);
        if (result != ERROR_SUCCESS) return result;
        // One spare byte: some systems add a NUL to an ANSI string read when
        // there is room, which must not count as stored data.
        std::string data(size + 1, '\0');
        DWORD got = size + 1;
        result = RegQueryValueExA(key_, name, nullptr, type,
                                  reinterpret_cast<BYTE*>(&data[0]), &got);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) return result;
        data.resize(got < size ? got : size);
        *bytes = std::move(data);
        return ERROR_SUCCESS;
    }
}

LONG RegistryKey::setValue(const char* name, DWORD type, const void* data,
                           DWORD size) const {
    return writeValue(name, type, data, size, false);
}

LONG RegistryKey::writeValue(const char* name, DWORD type, const void* data,
                             DWORD size, bool secret) const {
    const RegistryWriteObserver observer = writeObserver;
    if (observer == nullptr)
        return RegSetValueExA(key_, name, 0, type,
                              static_cast<const BYTE*>(data), size);
    RegistryWrite write{};
    write.previousType = REG_NONE;
    write.replaced =
        queryBytes(name, &write.previous, &write.previousType) == ERROR_SUCCESS;
    if (secret) {
        SecureZeroMemory(&write.previous[0], write.previous.size());
        write.previous.clear();
    }
    LONG result = RegSetValueExA(key_, name, 0, type,
                                 static_cast<const BYTE*>(data), size);
    if (result != ERROR_SUCCESS) return result;
    write.key = pathOf(key_);
    write.name = name;
    write.type = type;
    write.data = secret ? nullptr : data;
    write.size = secret ? 0 : size;
    observer(write);
    return result;
}

LONG RegistryKey::setString(const char* name, const char* text,
                            RegistryText storage) const {
    DWORD length = static_cast<DWORD>(std::strlen(text));
    if (storage == RegistryText::WithoutTerminator)
        return setStringBytes(name, text, length);
    return setValue(name, REG_SZ, text, length + 1);
}

LONG RegistryKey::setStringBytes(const char* name, const char* data,
                                 DWORD length) const {
    return writeStringBytes(name, data, length, false);
}

LONG RegistryKey::setSecretStringBytes(const char* name, const char* data,
                                       DWORD length) const {
    return writeStringBytes(name, data, length, true);
}

LONG RegistryKey::writeStringBytes(const char* name, const char* data,
                                   DWORD length, bool secret) const {
    if (length == 0 || data[length - 1] == '\0')
        return writeValue(name, REG_SZ, data, length, secret);
    // The system stores a NUL it was not given when the byte after the data
    // is one (an old convenience for callers that forgot to count it). A
    // copy followed by a byte that is not NUL keeps the value at `length`.
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) return ERROR_OUTOFMEMORY;
    std::memcpy(copy, data, length);
    copy[length] = '\x7f';
    LONG result = writeValue(name, REG_SZ, copy, length, secret);
    // The data may be a scrambled password.
    SecureZeroMemory(copy, length + 1);
    delete[] copy;
    return result;
}

LONG RegistryKey::setDword(const char* name, DWORD value) const {
    return setValue(name, REG_DWORD, &value, sizeof value);
}

LONG RegistryKey::deleteValue(const char* name) const {
    return RegDeleteValueA(key_, name);
}
