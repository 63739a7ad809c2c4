#include "install/CompanionInstallers.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/Handles.h"
#include "core/PathJoin.h"

bool runCompanionInstaller(const char* installDir, const char* program,
                           const char* arguments) {
    const std::string path = joinPath(installDir, program);
    // The program is named by its full path, quoted, and also passed as the
    // application name: nothing is looked up on a search path, and a
    // destination with spaces cannot start a shorter prefix of it.
    std::string commandLine = "\"" + path + "\"";
    if (arguments != nullptr) commandLine += std::string(" ") + arguments;
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    bool ran = CreateProcessA(path.c_str(), writable.data(), nullptr, nullptr,
                              FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                              &startup, &started) != FALSE;
    if (ran) {
        KernelHandle process(started.hProcess);
        KernelHandle thread(started.hThread);
        WaitForSingleObject(process.get(), INFINITE);
    }
    DeleteFileA(path.c_str());
    return ran;
}
