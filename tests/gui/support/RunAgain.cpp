/*
 * Starts the running executable as a child limited to some tests and waits for its exit code.
 */
#include "tests/gui/support/RunAgain.h"

#include <string>

DWORD runThisProgramAgain(const char* filter, const char* variable,
                          const char* value, DWORD timeoutMs) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep a path with spaces together as one argument.
    std::string command =
        std::string("\"") + self + "\" --gtest_filter=" + filter;
    SetEnvironmentVariableA(variable, value);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process);
    // Cleared after a failed start too; a started child already has its own copy of the
    // environment.
    SetEnvironmentVariableA(variable, nullptr);
    if (!started) return DWORD(-1);
    // Stays -1 after a timeout, although the child is then ended with code 1.
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}
