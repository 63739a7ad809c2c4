#pragma once

#include <windows.h>

// Small file-system helpers of the installation: file versions, the
// read-only attribute and the shared libraries' reference counts. Each
// reports failure only through its result.

// The two 32-bit words of the file's fixed version (high: major and minor,
// low: build and revision). 0, or -1 when the file has no version resource
// or it cannot be read.
int getFileVersion(const char* path, DWORD* low, DWORD* high);

// Loads the library at `path` (a full path: nothing is searched), reads the
// version of the module actually loaded and unloads it again. True when
// that version is at least high.low (unsigned word by word); false when the
// library cannot be loaded or has no version.
bool isModuleVersionAtLeast(const char* path, DWORD minimumLow,
                            DWORD minimumHigh);

// Clears the read-only attribute when `clear`, sets it when `set`, writes
// the attributes back and answers isReadOnly.
bool setReadOnly(const char* path, bool set, bool clear);
bool isReadOnly(const char* path);

// Results of addSharedDllReference.
enum SharedDllResult : int {
    SharedDllCounted = 0,
    SharedDllKeyMissing = -1,   // the shared-library key cannot be opened
    SharedDllWriteFailed = -2,  // the new count cannot be written
};

// Whether the shared-library key holds a count (of any type) for `path`.
bool sharedDllReferenceExists(const char* path);

class RegistryKey;
// The count of `path` in the open SharedDlls key; false when there is none
// or it is not a 4-byte REG_DWORD (which nobody here may take as a count).
bool readSharedDllCount(const RegistryKey& sharedDlls, const char* path,
                        DWORD* count);

// Raises the count of `path` under HKEY_LOCAL_MACHINE's SharedDlls key by
// one; a value that is not a 4-byte REG_DWORD counts as 0.
int addSharedDllReference(const char* path);
