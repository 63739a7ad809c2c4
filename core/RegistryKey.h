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
    LONG create(HKEY parent, const char* path,
                REGSAM access = KEY_READ | KEY_WRITE);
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
    // As setStringBytes, for a value whose data must never be shown: the
    // observer below hears of the write without its data.
    LONG setSecretStringBytes(const char* name, const char* data,
                              DWORD length) const;
    LONG deleteValue(const char* name) const;

private:
    LONG writeValue(const char* name, DWORD type, const void* data, DWORD size,
                    bool secret) const;
    LONG writeStringBytes(const char* name, const char* data, DWORD length,
                          bool secret) const;

    HKEY key_ = nullptr;
};

// One value written through a RegistryKey, as the install log tells it.
struct RegistryWrite {
    std::string key;   // "HKEY_CURRENT_USER\Software\...", as opened
    const char* name;  // null for the key's default value
    DWORD type;
    const void* data;  // null for a secret value
    DWORD size;
    bool replaced;         // the value existed before
    std::string previous;  // its old bytes (empty for a secret value)
    DWORD previousType;
};

// Told of every successful write through a RegistryKey while set (the
// install log sets it for the installation; null by default, and then keys
// cost nothing extra). Keys opened while it is set remember their path, so
// that a write names the whole key.
using RegistryWriteObserver = void (*)(const RegistryWrite& write);
void setRegistryWriteObserver(RegistryWriteObserver observer);
