#pragma once

#include <string>

// Starts a program with the setup's own start-up information
// (GetStartupInfoA) and waits until it has ended, however long it takes;
// the calling thread answers no messages meanwhile. `application` is the
// program's full path, so that nothing is looked up on a search path; null
// when `commandLine` names it (quoted). The exit code means nothing to the
// setup. False when the program could not be started.
bool runProgramAndWait(const char* application, const std::string& commandLine);
