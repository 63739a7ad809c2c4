#include "core/OpenUrlInBrowser.h"

#include <windows.h>

#include "core/Handles.h"
#include "core/RegistryValue.h"
#include "core/Shell.h"

namespace {

constexpr DWORD BrowserCommandCapacity = 292;
constexpr DWORD BrowserIdleTimeoutMs = 10000;

}  // namespace

std::string browserProgram(const char* commandLine) {
    bool quoted = false;
    const char* end = commandLine;
    for (; *end != '\0'; ++end) {
        if (*end == '"') quoted = !quoted;
        if (*end == ' ' && !quoted) break;
    }
    const char* begin = commandLine;
    if (begin < end && *begin == '"') ++begin;
    if (begin < end && end[-1] == '"') --end;
    return std::string(begin, end);
}

int openUrlInBrowser(Shell& shell, const char* address, bool wait) {
    // One byte more than the value may fill, so the text always ends.
    char command[BrowserCommandCapacity + 1] = {};
    if (readRegistryValue(RegBrowserCommandValue, command,
                          BrowserCommandCapacity, nullptr, HKEY_CLASSES_ROOT,
                          REG_SZ) != RegistryValueRead)
        return OpenUrlNoBrowser;

    // The registered arguments (a "%1" and the like) are not used: the
    // address is the only argument the browser gets.
    const std::string program = browserProgram(command);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = ShellVerbOpen;
    info.lpFile = program.c_str();
    info.lpParameters = address;
    info.nShow = SW_SHOWDEFAULT;
    shell.executeEx(&info);
    KernelHandle process(info.hProcess);
    if (!process) return OpenUrlNotStarted;
    if (wait) WaitForInputIdle(process.get(), BrowserIdleTimeoutMs);
    return OpenUrlStarted;
}
