#pragma once

#include <windows.h>

#include <string>

// How a REG_SZ value is stored: the player's own preferences carry their
// terminating NUL, the connection values it reads are stored without one.
enum class RegistryText {
    WithTerminator,
    WithoutTerminator,
};

// An open registry key that closes itself. Every call passes the registry's
// own LONG result through (ERROR_SUCCESS on success); values are read and
// written at their stored lengths, never assuming a terminating NUL.
class RegistryKey {
public:
    RegistryKey() = default;
    // Takes over a key opened elsewhere.
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // Both close the key held before, also when they fail.
    LONG open(HKEY parent, const char* path, REGSAM access = KEY_READ);
    // `disposition` (may be null) receives REG_CREATED_NEW_KEY or
    // REG_OPENED_EXISTING_KEY.
    LONG create(HKEY parent, const char* path,
                REGSAM access = KEY_READ | KEY_WRITE,
                DWORD* disposition = nullptr);
    void close();

    bool isOpen() const { return key_ != nullptr; }
    HKEY get() const { return key_; }
    // Hands the key to the caller, who closes it.
    HKEY release();

    // Reads at most *size bytes; *size becomes the stored length.
    LONG queryValue(const char* name, void* buffer, DWORD* size,
                    DWORD* type = nullptr) const;
    // The whole value, exactly its stored bytes.
    LONG queryBytes(const char* name, std::string* bytes,
                    DWORD* type = nullptr) const;
    // Passed straight to the system, which counts one more byte for string
    // data whose next byte is a NUL: use setStringBytes for text that must
    // be stored without one.
    LONG setValue(const char* name, DWORD type, const void* data,
                  DWORD size) const;
    LONG setString(const char* name, const char* text,
                   RegistryText storage) const;
    // REG_SZ of exactly these bytes, no NUL added.
    LONG setStringBytes(const char* name, const char* data, DWORD length) const;
    LONG setDword(const char* name, DWORD value) const;
    LONG deleteValue(const char* name) const;

private:
    HKEY key_ = nullptr;
};
