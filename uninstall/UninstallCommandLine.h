#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The uninstaller's command line: "/S" (remove without asking),
// "/LOG=FILE" (write what was done to FILE), "/?" (list the switches), and the
// switches by which the original program hands the run to its copy under the
// temporary folder.
struct UninstallOptions {
    bool silent = false;
    // "/?": show the switches and do nothing else.
    bool help = false;
    std::string logPath;
    // Set in the copy: the original program's full path, the write end of
    // the pipe that takes the result back, and the original's process.
    std::string origin;
    uint32_t resultPipe = 0;
    uint32_t parentProcess = 0;
};

// The arguments of a Windows command line, the program's name first.
// Double quotes group (paths never hold one); there are no escapes.
std::vector<std::string> splitCommandLine(const std::string& line);

// The options from the arguments after the program's name; switch names
// ignore case. False for an unknown switch or a malformed value; `fault`
// (may be null) then names the first such argument, and the other
// arguments are still read into `options`.
bool parseUninstallArguments(const std::vector<std::string>& arguments,
                             UninstallOptions* options, std::string* fault);

// The command line that starts the copy at `copyPath` with these options.
std::string copyCommandLine(const std::string& copyPath,
                            const UninstallOptions& options);
