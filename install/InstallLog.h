#pragma once

#include <windows.h>

#include <string>

#include "core/Handles.h"
#include "core/Thread.h"

// The plain-text log of an installation ("/LOG=FILE"): one line per stage,
// file written, folder created, registry value written, link created,
// program started and message shown, each behind the local time. Every
// line is written to the file as it happens (no buffering in the process),
// so the log of an interrupted installation shows how far it got. Nothing
// secret is ever given to it: the connection password is not logged.
class InstallLog {
public:
    InstallLog() = default;
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    // Creates the file (replacing one that exists); false when it cannot.
    bool open(const char* path);
    bool isOpen() const { return static_cast<bool>(file_); }
    // One line: the time, a space, `text` with its line breaks turned into
    // spaces, then CRLF. Does nothing when the log is not open.
    void write(const char* text);
    void write(const std::string& text) { write(text.c_str()); }

private:
    KernelHandle file_;
    // The worker and the main thread may both write (a message box shown
    // on either): whole lines, never interleaved.
    SlimLock lock_;
};

// Writes `text` to `log` when there is one (the wizard keeps none unless
// "/LOG=" asks for one). As a C string: most lines are constants, which then
// make no string to be passed.
void logInstallStep(InstallLog* log, const char* text);
inline void logInstallStep(InstallLog* log, const std::string& text) {
    logInstallStep(log, text.c_str());
}
