#pragma once

#include <windows.h>

// Results of readRegistryValue.
enum RegistryValueResult : int {
    RegistryValueRead = 0,
    RegistryValueNoBackslash = -1,
    RegistryValueNoKey = -2,
    RegistryValueUnreadable = -3,
};

// Reads one value named by a path "key\value" under `root`: the value name
// is the text after the last backslash (empty: the key's default value). The
// value must exist, have exactly `expectedType` and fit into `capacity`
// bytes; `size` (may be null) receives its stored length.
int readRegistryValue(const char* path, void* destination, DWORD capacity,
                      DWORD* size, HKEY root, DWORD expectedType);
