#pragma once

class InstallLog;

// Starts the program `program` below `installDir` (its path quoted, with
// `arguments` after a space when not null), waits until it has ended and
// deletes it. A program that is missing or cannot be started is passed
// over; one that started is noted in `log` (may be null). Returns whether
// it ran.
bool runCompanionInstaller(const char* installDir, const char* program,
                           const char* arguments, InstallLog* log);
