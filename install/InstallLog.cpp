#include "install/InstallLog.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/RegistryKey.h"

namespace {

std::atomic<InstallLog*> processLog{nullptr};
// The worker and the main thread may both write (a message box shown on
// either): whole lines, never interleaved.
std::mutex logLock;

std::string timeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u ",
                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond, now.wMilliseconds);
    return text;
}

// A value's data as a line shows it: text in quotes (without the NUL the
// player's preferences carry), a DWORD as its number, anything else in hex.
std::string shownData(DWORD type, const void* data, DWORD size) {
    const char* bytes = static_cast<const char*>(data);
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value;
        std::memcpy(&value, bytes, sizeof value);
        return std::to_string(value);
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        DWORD length = size;
        if (length > 0 && bytes[length - 1] == '\0') --length;
        return "\"" + std::string(bytes, length) + "\"";
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex = "hex:";
    for (DWORD i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

void logRegistryWrite(const RegistryWrite& write) {
    std::string line =
        "registry value written: " + write.key + "\\" +
        (write.name != nullptr && *write.name != '\0' ? write.name
                                                      : "(default)") +
        " = ";
    if (write.data == nullptr) {
        line += "(not logged)";
    } else {
        line += shownData(write.type, write.data, write.size);
        if (write.replaced)
            line += " (was " +
                    shownData(write.previousType, write.previous.data(),
                              static_cast<DWORD>(write.previous.size())) +
                    ")";
    }
    logInstallStep(line);
}

}  // namespace

bool InstallLog::open(const char* path) {
    file_.reset(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return isOpen();
}

void InstallLog::write(const std::string& text) {
    if (!isOpen()) return;
    std::string line = timeStamp();
    for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
    line += "\r\n";
    std::lock_guard<std::mutex> guard(logLock);
    DWORD written = 0;
    WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

InstallLog* installLog() {
    return processLog;
}

void setInstallLog(InstallLog* log) {
    processLog = log;
    setRegistryWriteObserver(log != nullptr ? logRegistryWrite : nullptr);
}

bool installLogging() {
    return processLog.load() != nullptr;
}

void logInstallStep(const std::string& text) {
    if (InstallLog* log = processLog) log->write(text);
}
