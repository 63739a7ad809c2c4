#pragma once

#include <windows.h>

// The setup's start-up on the main thread: verifies and opens the package,
// then runs the wizard until it ends the program. Returns the exit code,
// which is always 0.
int runStartup(HINSTANCE instance, const char* commandLine);
