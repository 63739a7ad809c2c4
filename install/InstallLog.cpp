/*
 * Appends time-stamped lines to a text file, one WriteFile per line, and drops them while no file
 * is open. logInstallStep lets callers pass a null log.
 */
#include "install/InstallLog.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string timeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u ",
                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond, now.wMilliseconds);
    return text;
}

}  // namespace

bool InstallLog::open(const char* path) {
    file_.reset(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return isOpen();
}

// The whole line is built before the lock is taken, so the lock covers only the write, and one
// WriteFile call carries text and CRLF together.
void InstallLog::write(const char* text) {
    if (!isOpen()) return;
    std::string line = timeStamp();
    for (const char* c = text; *c != '\0'; ++c)
        line += (*c == '\r' || *c == '\n') ? ' ' : *c;
    line += "\r\n";
    SlimLockHold hold(lock_);
    DWORD written = 0;
    WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

void logInstallStep(InstallLog* log, const char* text) {
    if (log != nullptr) log->write(text);
}
