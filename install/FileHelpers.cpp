#include "install/FileHelpers.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/Handles.h"
#include "core/RegistryKey.h"
#include "core/SystemLibrary.h"
#include "install/RegistryNames.h"

namespace {

using VerQueryValueFunction = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

// The fixed version of a module's version resource.
int moduleVersion(HMODULE module, DWORD* low, DWORD* high) {
    HRSRC resource =
        FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
    DWORD size = resource != nullptr ? SizeofResource(module, resource) : 0;
    HGLOBAL loaded =
        resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return -1;
    // version.dll is no known DLL: one lying beside the setup would be
    // loaded instead of the system's.
    SystemLibrary version("version.dll");
    auto query = version.function<VerQueryValueFunction>("VerQueryValueA");
    if (query == nullptr) return -1;
    // The query works on a writable copy of the block, as it would on the
    // block GetFileVersionInfo fills.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block) return -1;
    std::memcpy(block.get(), data, size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    char root[] = "\\";
    if (!query(block.get(), root, reinterpret_cast<void**>(&fixed),
               &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO) ||
        fixed->dwSignature != VS_FFI_SIGNATURE)
        return -1;
    *high = fixed->dwFileVersionMS;
    *low = fixed->dwFileVersionLS;
    return 0;
}

}  // namespace

int getFileVersion(const char* path, DWORD* low, DWORD* high) {
    // The file's resources, mapped as data only: no code of it runs.
    ModuleHandle image(LoadLibraryExA(
        path, nullptr,
        LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!image) return -1;
    return moduleVersion(image.get(), low, high);
}

bool isModuleVersionAtLeast(const char* path, DWORD minimumLow,
                            DWORD minimumHigh) {
    ModuleHandle module(LoadLibraryA(path));
    if (!module) return false;
    // The loader may hand out a module of that name that is loaded already
    // (the system library itself is): the version of the module actually
    // loaded is the one that counts, read from that module.
    DWORD low = 0;
    DWORD high = 0;
    if (moduleVersion(module.get(), &low, &high) != 0) return false;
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

bool sharedDllReferenceExists(const char* path) {
    RegistryKey shared;
    if (shared.open(HKEY_LOCAL_MACHINE, RegKeySharedDlls, KEY_QUERY_VALUE) !=
        ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    return shared.queryValue(path, nullptr, &size) == ERROR_SUCCESS;
}

bool readSharedDllCount(const RegistryKey& sharedDlls, const char* path,
                        DWORD* count) {
    DWORD size = sizeof *count;
    DWORD type = REG_NONE;
    return sharedDlls.queryValue(path, count, &size, &type) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof *count;
}

int addSharedDllReference(const char* path) {
    RegistryKey shared;
    if (shared.open(HKEY_LOCAL_MACHINE, RegKeySharedDlls,
                    KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
        return SharedDllKeyMissing;
    DWORD count = 0;
    if (!readSharedDllCount(shared, path, &count)) count = 0;
    if (shared.setDword(path, count + 1) != ERROR_SUCCESS)
        return SharedDllWriteFailed;
    return SharedDllCounted;
}
