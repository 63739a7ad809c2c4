/*
 * Splits the path at its last backslash, opens the key for reading and queries the value twice:
 * first for type and size, then for the data. The key closes itself on every return.
 */
#include "core/RegistryValue.h"

#include <cstring>
#include <string>

#include "core/RegistryKey.h"

int readRegistryValue(const char* path, void* destination, DWORD capacity,
                      DWORD* size, HKEY root, DWORD expectedType) {
    const char* lastBackslash = std::strrchr(path, '\\');
    if (lastBackslash == nullptr) return RegistryValueNoBackslash;
    // "a\b\v" gives the key "a\b" and the value "v".
    const std::string keyPath(path, lastBackslash - path);
    const char* valueName = lastBackslash + 1;

    RegistryKey key;
    if (key.open(root, keyPath.c_str()) != ERROR_SUCCESS)
        return RegistryValueNoKey;

    DWORD type = 0;
    DWORD storedSize = 0;
    if (key.queryValue(valueName, nullptr, &storedSize, &type) !=
            ERROR_SUCCESS ||
        type != expectedType)
        return RegistryValueUnreadable;
    // Set before the data is read, so a caller whose buffer is too small still learns the length.
    if (size != nullptr) *size = storedSize;

    DWORD readSize = capacity;
    if (key.queryValue(valueName, destination, &readSize) != ERROR_SUCCESS)
        return RegistryValueUnreadable;
    return RegistryValueRead;
}
