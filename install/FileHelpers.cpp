#include "install/FileHelpers.h"

#include <memory>
#include <new>

#include "core/Handles.h"
#include "core/RegistryKey.h"
#include "core/SystemLibrary.h"
#include "install/RegistryNames.h"

namespace {

using GetFileVersionInfoSizeFunction = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFunction = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFunction = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

}  // namespace

int getFileVersion(const char* path, DWORD* low, DWORD* high) {
    // version.dll is no known DLL: one lying beside the setup would be
    // loaded instead of the system's.
    SystemLibrary version("version.dll");
    auto infoSize = version.function<GetFileVersionInfoSizeFunction>(
        "GetFileVersionInfoSizeA");
    auto info =
        version.function<GetFileVersionInfoFunction>("GetFileVersionInfoA");
    auto query = version.function<VerQueryValueFunction>("VerQueryValueA");
    if (infoSize == nullptr || info == nullptr || query == nullptr) return -1;
    DWORD handle = 0;
    DWORD size = infoSize(path, &handle);
    if (size == 0) return -1;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block || !info(path, 0, size, block.get())) return -1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    char root[] = "\\";
    if (!query(block.get(), root, reinterpret_cast<void**>(&fixed),
               &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return -1;
    *high = fixed->dwFileVersionMS;
    *low = fixed->dwFileVersionLS;
    return 0;
}

bool isModuleVersionAtLeast(const char* path, DWORD minimumLow,
                            DWORD minimumHigh) {
    ModuleHandle module(LoadLibraryA(path));
    if (!module) return false;
    // The loader may hand out a module of that name that is loaded already:
    // its version is the one that counts.
    char loaded[MAX_PATH];
    DWORD length = GetModuleFileNameA(module.get(), loaded, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    DWORD low = 0;
    DWORD high = 0;
    if (getFileVersion(loaded, &low, &high) != 0) return false;
    return high > minimumHigh || (high == minimumHigh && low >= minimumLow);
}

bool setReadOnly(const char* path, bool set, bool clear) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (clear) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (set) attributes |= FILE_ATTRIBUTE_READONLY;
        SetFileAttributesA(path, attributes);
    }
    return isReadOnly(path);
}

bool isReadOnly(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

int addSharedDllReference(const char* path) {
    RegistryKey shared;
    if (shared.open(HKEY_LOCAL_MACHINE, RegKeySharedDlls,
                    KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
        return SharedDllKeyMissing;
    DWORD count = 0;
    DWORD size = sizeof count;
    DWORD type = REG_NONE;
    if (shared.queryValue(path, &count, &size, &type) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof count)
        count = 0;
    if (shared.setDword(path, count + 1) != ERROR_SUCCESS)
        return SharedDllWriteFailed;
    return SharedDllCounted;
}
