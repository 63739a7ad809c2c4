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
    std::string commandLine = "\"" + path + "\"";
    if (arguments != nullptr) commandLine += std::string(" ") + arguments;
    const bool ran = runProgramAndWait(path.c_str(), commandLine);
    if (ran) logInstallStep(log, "program started: " + commandLine);
    DeleteFileA(path.c_str());
    return ran;
}
