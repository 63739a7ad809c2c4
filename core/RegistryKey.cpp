#include "core/RegistryKey.h"

#include <cstring>
#include <new>
#include <utility>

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
    if (result == ERROR_SUCCESS) key_ = key;
    return result;
}

LONG RegistryKey::create(HKEY parent, const char* path, REGSAM access,
                         DWORD* disposition) {
    close();
    HKEY key = nullptr;
    LONG result =
        RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        access, nullptr, &key, disposition);
    if (result == ERROR_SUCCESS) key_ = key;
    return result;
}

void RegistryKey::close() {
    if (key_ == nullptr) return;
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
    return RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data),
                          size);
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
    if (length == 0 || data[length - 1] == '\0')
        return setValue(name, REG_SZ, data, length);
    // The system stores a NUL it was not given when the byte after the data
    // is one (an old convenience for callers that forgot to count it). A
    // copy followed by a byte that is not NUL keeps the value at `length`.
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) return ERROR_OUTOFMEMORY;
    std::memcpy(copy, data, length);
    copy[length] = '\x7f';
    LONG result = setValue(name, REG_SZ, copy, length);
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
