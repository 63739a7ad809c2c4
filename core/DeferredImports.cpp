// The shell and COM functions the programs call, bound on first use to
// shell32 and ole32 loaded from the system directory.
//
// Imported the usual way, shell32 and ole32 would be loaded with the
// program, and with them what they depend on (shlwapi, shcore, combase,
// rpcrt4), before the program's first line restricts the DLL search to the
// system directory: a DLL of such a name put beside a downloaded setup, or
// beside uninstall.exe, would be loaded and run. Windows lists some of them
// among its known DLLs only on later versions, and a program must not rely
// on that list. Here each import slot the compiler calls through
// (`__imp__Name@N`) starts at a small function that loads the DLL from the
// system directory, finds the real function and calls it; the programs
// therefore import at load time only kernel32, user32, gdi32, advapi32 and
// msvcrt. The static library's slots are linked before the system's import
// libraries, which still provide every function not listed here: a shell
// or COM function the programs start to call belongs in this list, or it
// comes back as a load-time import (tests/e2e/startup/ImportTableTest.cpp
// and the planted-DLL test in tests/e2e/unattended say so).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "core/SystemLibrary.h"

namespace {

// One DLL, loaded once and kept for the life of the process. Two threads
// that ask at once both load it; the system counts the second load, and
// the module is the same.
FARPROC deferredFunction(HMODULE volatile* slot, const char* dll,
                         const char* name) {
    HMODULE module = *slot;
    if (module == nullptr) {
        module = loadSystemLibrary(dll);
        if (module == nullptr) return nullptr;
        *slot = module;
    }
    return GetProcAddress(module, name);
}

HMODULE volatile shell32 = nullptr;
HMODULE volatile ole32 = nullptr;

// What a call answers when the DLL or the function cannot be found.
template <typename Result>
Result unavailable() {
    return Result();
}
template <>
HRESULT unavailable<HRESULT>() {
    return E_FAIL;
}

}  // namespace

// DEFERRED(dll, result, name, argument bytes, (parameters), (arguments)):
// the function and its import slot. Both names carry the bytes of the
// arguments, as the 32-bit stdcall convention decorates them. The function
// takes the system function's own name as well: a build optimised across
// files at the link resolves a caller's reference by that name before any
// code refers to the slot, and would otherwise take it from the system's
// import library, which adds the DLL to the load-time imports.
#define DEFERRED(dll, Result, name, bytes, parameters, arguments)             \
    extern "C" Result WINAPI deferred_##name parameters __asm__("_" #name     \
                                                                "@" #bytes);  \
    extern "C" Result WINAPI deferred_##name parameters {                     \
        using Function = Result(WINAPI*) parameters;                          \
        auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(   \
            deferredFunction(&dll, #dll ".dll", #name)));                     \
        if (function == nullptr) return unavailable<Result>();                \
        return function arguments;                                            \
    }                                                                         \
    extern "C" void* deferredSlot_##name __asm__("__imp__" #name "@" #bytes); \
    void* deferredSlot_##name = reinterpret_cast<void*>(&deferred_##name);

DEFERRED(ole32, HRESULT, CoCreateInstance, 20,
         (REFCLSID a, LPUNKNOWN b, DWORD c, REFIID d, LPVOID* e),
         (a, b, c, d, e))
DEFERRED(ole32, HRESULT, CoInitializeEx, 8, (LPVOID a, DWORD b), (a, b))
DEFERRED(ole32, HRESULT, CreateStreamOnHGlobal, 12,
         (HGLOBAL a, BOOL b, LPSTREAM* c), (a, b, c))
DEFERRED(ole32, HRESULT, GetHGlobalFromStream, 8, (LPSTREAM a, HGLOBAL* b),
         (a, b))
DEFERRED(shell32, HRESULT, SHGetFolderPathA, 20,
         (HWND a, int b, HANDLE c, DWORD d, LPSTR e), (a, b, c, d, e))
DEFERRED(shell32, HRESULT, SHGetMalloc, 4, (IMalloc * *a), (a))
DEFERRED(shell32, HRESULT, SHGetSpecialFolderLocation, 12,
         (HWND a, int b, PIDLIST_ABSOLUTE* c), (a, b, c))
DEFERRED(shell32, BOOL, SHGetPathFromIDListA, 8, (PCIDLIST_ABSOLUTE a, LPSTR b),
         (a, b))
DEFERRED(shell32, PIDLIST_ABSOLUTE, SHBrowseForFolderA, 4, (LPBROWSEINFOA a),
         (a))
DEFERRED(shell32, HINSTANCE, ShellExecuteA, 24,
         (HWND a, LPCSTR b, LPCSTR c, LPCSTR d, LPCSTR e, INT f),
         (a, b, c, d, e, f))
DEFERRED(shell32, BOOL, ShellExecuteExA, 4, (SHELLEXECUTEINFOA * a), (a))

// The functions that answer nothing.
#define DEFERRED_VOID(dll, name, bytes, parameters, arguments)                \
    extern "C" void WINAPI deferred_##name parameters __asm__("_" #name       \
                                                              "@" #bytes);    \
    extern "C" void WINAPI deferred_##name parameters {                       \
        using Function = void(WINAPI*) parameters;                            \
        auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(   \
            deferredFunction(&dll, #dll ".dll", #name)));                     \
        if (function != nullptr) function arguments;                          \
    }                                                                         \
    extern "C" void* deferredSlot_##name __asm__("__imp__" #name "@" #bytes); \
    void* deferredSlot_##name = reinterpret_cast<void*>(&deferred_##name);

DEFERRED_VOID(ole32, CoTaskMemFree, 4, (LPVOID a), (a))
DEFERRED_VOID(ole32, CoUninitialize, 0, (), ())
DEFERRED_VOID(shell32, SHChangeNotify, 16,
              (LONG a, UINT b, LPCVOID c, LPCVOID d), (a, b, c, d))
