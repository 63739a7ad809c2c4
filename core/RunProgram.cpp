/*
 * Starts programs from a command line, optionally waiting for their end, and builds such lines
 * with the program quoted.
 */
#include "core/RunProgram.h"

#include <windows.h>

#include <vector>

bool startProgram(const char* application, const std::string& commandLine,
                  KernelHandle* process) {
    // CreateProcessA may write into the command line.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Hands this process's own start-up settings, such as the window's show state, on to the
    // child.
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(application, writable.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &started))
        return false;
    // Closing the thread's handle does not stop the thread; the process handle goes to the caller.
    KernelHandle thread(started.hThread);
    process->reset(started.hProcess);
    return true;
}

bool runProgramAndWait(const char* application,
                       const std::string& commandLine) {
    KernelHandle process;
    if (!startProgram(application, commandLine, &process)) return false;
    // Waits without a time limit. The exit code is not read, so true only means that the program
    // started and ended.
    WaitForSingleObject(process.get(), INFINITE);
    return true;
}

// The arguments follow the closing quote directly and must bring their own leading blank: " /s"
// gives "C:\a b.exe" /s.
std::string quotedCommand(const std::string& program, const char* arguments) {
    std::string command = "\"";
    command += program;
    command += '"';
    command += arguments;
    return command;
}
