#include <cstdio>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// The packer's threads allocate a task's buffers and the writer frees them.
// glibc would give every thread an arena of its own and, once a large
// buffer has been freed, serve later ones from those arenas instead of
// fresh mappings; freed memory then stays with the process, spread over the
// arenas, and the peak grows with the core count. One arena (allocation is
// rare next to compression) and a fixed mapping threshold hand a freed
// buffer back at once.
void boundHeapGrowth() {
#ifdef __GLIBC__
    constexpr int LargeBuffer = 64 << 10;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, LargeBuffer);
#endif
}

}  // namespace

// lyrenta-pack [COMMON OPTIONS] COMMAND [ARGUMENTS]: finds the command in the
// table and hands it the rest of the command line.
int main(int argc, char** argv) {
    boundHeapGrowth();
    ToolOutput toolOutput;
    int first = 1;
    for (; first < argc; ++first) {
        std::string error;
        int common = parseCommonOption(argc, argv, &first, &toolOutput, &error);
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
    return command->run(argc - first, argv + first, toolOutput);
}
