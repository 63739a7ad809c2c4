#include <windows.h>

#include "core/SystemLibrary.h"
#include "setup/Startup.h"

// Only runs start-up; everything else lives in the libraries the tests link.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // Before anything can load a DLL: a setup is run from a downloads folder,
    // where a planted DLL of a system name would otherwise be found first.
    // The executable imports only known DLLs, which never come from there.
    restrictDllSearchToSystem();
    return runStartup(instance, commandLine != nullptr ? commandLine : "");
}
