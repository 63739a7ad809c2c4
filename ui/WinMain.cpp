#include <windows.h>

#include "ui/Startup.h"

// Only runs start-up; everything else lives in the libraries the tests link.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return runStartup(instance, commandLine != nullptr ? commandLine : "");
}
