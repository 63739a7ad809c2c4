#pragma once

#include <string>

#include "core/Handles.h"

// Starts a program with the setup's own start-up information
// (GetStartupInfoA). `application` is the program's full path, so that
// nothing is looked up on a search path; null when `commandLine` names it
// (quoted). The process's handle goes to `process`. False when the program
// could not be started.
bool startProgram(const char* application, const std::string& commandLine,
                  KernelHandle* process);

// Starts it as startProgram does and waits until it has ended, however long
// it takes; the calling thread answers no messages meanwhile. The exit code
// means nothing to the setup. False when the program could not be started.
bool runProgramAndWait(const char* application, const std::string& commandLine);

// A command line: `program` as one quoted word (Windows then starts that
// very file, never a shorter prefix of a path with spaces), then
// `arguments` as they stand (each with its own leading space).
std::string quotedCommand(const std::string& program, const char* arguments);
