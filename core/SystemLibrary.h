#pragma once

#include <windows.h>

#include "core/Handles.h"

// A DLL loaded from the system directory only, and released again when the
// holder goes. The setup imports at load time nothing but the DLLs that
// Windows always takes from the system directory (its known DLLs); every
// other library (common controls, version information, ...) comes through
// here, so that a DLL of the same name lying beside the setup in a downloads
// folder is never loaded.
class SystemLibrary {
public:
    explicit SystemLibrary(const char* name);
    virtual ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool loaded() const { return bool(module_); }
    HMODULE get() const { return module_.get(); }
    // The exported function, or null when the library or the export is
    // missing.
    FARPROC symbol(const char* name) const;
    template <typename Function>
    Function function(const char* name) const {
        return reinterpret_cast<Function>(
            reinterpret_cast<void*>(symbol(name)));
    }

private:
    ModuleHandle module_;
};

// The DLL from the system directory only, or null; the caller keeps it
// loaded as long as it needs it.
HMODULE loadSystemLibrary(const char* name);

// Restricts the process's DLL search to the system directory, for every
// later load, implicit ones of the system's own DLLs included. Windows
// versions without SetDefaultDllDirectories keep their search order.
bool restrictDllSearchToSystem();
