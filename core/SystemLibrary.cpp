#include "core/SystemLibrary.h"

#include <string>

#include "core/PathJoin.h"

// Windows 7 without its loader update rejects the search flag with
// ERROR_INVALID_PARAMETER; a full path into the system directory is just as
// safe there.
HMODULE loadSystemLibrary(const char* name) {
    HMODULE module =
        LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr) return module;
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::string path = joinPath(std::string(directory, length), name);
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

SystemLibrary::SystemLibrary(const char* name)
    : module_(loadSystemLibrary(name)) {}

SystemLibrary::~SystemLibrary() = default;

FARPROC SystemLibrary::symbol(const char* name) const {
    return module_ ? GetProcAddress(module_.get(), name) : nullptr;
}

bool restrictDllSearchToSystem() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    // Looked up at run time: a load-time import of it would keep the setup
    // from starting at all on systems that lack it.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) return false;
    auto setDefaultDllDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(
            reinterpret_cast<void*>(
                GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories == nullptr) return false;
    return setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}
