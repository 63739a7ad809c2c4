#include <cstdio>
#include <string>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/ToolMessages.h"

#ifndef LYRENTA_VERSION
#define LYRENTA_VERSION "0"
#endif

namespace {

constexpr char HelpCommand[] = "help";

bool isHelp(const std::string& word) {
    return word == HelpCommand || word == "-h" || word == "--help";
}

int printVersion() {
    // The tool and the setup stub are built from one tree and share its
    // version; a setup of one version is read by the tool of any other.
    std::printf(
        "%s %s\n"
        "setup stub %s (DAF version 2 packages, \"LyrentaInstaller\" "
        "trailer)\n",
        ToolName, LYRENTA_VERSION, LYRENTA_VERSION);
    return ExitOk;
}

}  // namespace

// lyrenta-pack [COMMON OPTIONS] COMMAND [ARGUMENTS]: finds the command in the
// table and hands it the rest of the command line.
int main(int argc, char** argv) {
    int first = 1;
    for (; first < argc; ++first) {
        std::string error;
        int common = parseCommonOption(argc, argv, &first, &error);
        if (common < 0) {
            std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
            return ExitUsage;
        }
        if (common == 0) break;
    }
    if (first >= argc) {
        printUsage(stderr);
        return ExitUsage;
    }
    std::string name = argv[first];
    if (name == "--version" || name == "version") return printVersion();
    if (isHelp(name)) {
        if (first + 1 >= argc) {
            printUsage(stdout);
            return ExitOk;
        }
        std::string topic = argv[first + 1];
        if (isHelp(topic)) {
            printHelpHelp(stdout);
            return ExitOk;
        }
        const ToolCommand* command = findCommand(topic);
        if (!command) {
            std::fprintf(stderr,
                         "%s: no command \"%s\"\nTry '%s help' for the list "
                         "of commands.\n",
                         ToolName, topic.c_str(), ToolName);
            return ExitUsage;
        }
        printCommandHelp(stdout, *command);
        return ExitOk;
    }
    const ToolCommand* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr,
                     "%s: no command \"%s\"\nTry '%s help' for the list of "
                     "commands.\n",
                     ToolName, name.c_str(), ToolName);
        return ExitUsage;
    }
    return command->run(argc - first, argv + first);
}
