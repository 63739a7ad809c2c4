#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tools/pack/ToolMessages.h"

// One command of the tool. run() gets the command's own arguments (argv[0]
// is the command name) and what the common options before it set.
struct ToolCommand {
    const char* name;
    int (*run)(int argc, char** argv, const ToolOutput& toolOutput);
    const char* synopsis;  // "pack DIR -o OUT [...]"
    const char* summary;   // one line for the overview
    const char* details;   // the rest of `help COMMAND`
};

// The commands in the order the usage text lists them.
const ToolCommand* toolCommands(size_t* count);
const ToolCommand* findCommand(const std::string& name);

void printUsage(std::FILE* out);
void printCommandHelp(std::FILE* out, const ToolCommand& command);
// The help of `help` itself.
void printHelpHelp(std::FILE* out);
// printCommandHelp on stdout for the named command; ExitOk.
int showCommandHelp(const char* name);
// The command line of a command that takes one FILE and no options. False
// when the command ends here, with *status what it returns: the help was
// shown, or bad usage reported.
bool readFileOperand(const char* name, int argc, char** argv,
                     const ToolOutput& toolOutput, std::string* path,
                     int* status);
