#pragma once

#include <string>

#include "uninstall/UninstallCommandLine.h"

// A running program's file cannot be deleted, so the uninstaller works from
// a copy of itself: the original copies itself to a new folder of its own
// under the temporary path, starts the copy and waits for the result it
// reports, then exits, and the copy removes the original. When its work is
// done the copy hands its own removal to a short helper (the system's
// command processor running a script beside the copy's folder) that waits
// until the copy has ended, then removes the copy, its folder and itself.

// The program's own file as the system names it in full.
std::string ownProgramPath();

// In the original: starts the copy with `options` (its origin is set here)
// and returns through *exitCode the result the copy reports. False, with
// no copy left behind, when the copy could not be made or started: the
// caller then removes in place.
bool runFromCopy(const std::string& original, UninstallOptions options,
                 int* exitCode);

// In the copy: hands the result to the original and waits (a bounded time)
// until the original has exited, so that its file can be deleted.
void reportToOriginal(const UninstallOptions& options, int exitCode);

// Removes the file, and then its folder, at the next restart.
void removeAtRestart(const std::string& program);

// In the copy, as its last act: starts the helper that removes `program`
// (the copy's own file) and its folder once this process has ended. False,
// with the removal left to the next restart, when the helper cannot start.
bool removeCopyWhenEnded(const std::string& program);
