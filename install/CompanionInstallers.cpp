#include "install/CompanionInstallers.h"

#include <windows.h>

#include <string>

#include "core/PathJoin.h"
#include "core/RunProgram.h"
#include "install/InstallLog.h"

bool runCompanionInstaller(const char* installDir, const char* program,
                           const char* arguments, InstallLog* log) {
    const std::string path = joinPath(installDir, program);
    // The program is named by its full path, quoted, and also passed as the
    // application name: nothing is looked up on a search path, and a
    // destination with spaces cannot start a shorter prefix of it.
    std::string commandLine = quotedCommand(path, "");
    if (arguments != nullptr) {
        commandLine += ' ';
        commandLine += arguments;
    }
    KernelHandle process;
    const bool ran = startProgram(path.c_str(), commandLine, &process);
    if (ran) {
        // Told before the wait: the log of an installation stopped here
        // names the program it waited for.
        std::string line = "program started: ";
        line += commandLine;
        logInstallStep(log, line);
        WaitForSingleObject(process.get(), INFINITE);
    }
    DeleteFileA(path.c_str());
    return ran;
}
