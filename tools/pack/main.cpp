#include <cstdio>
#include <string>

#include "tools/pack/CommandTable.h"
#include "tools/pack/ToolMessages.h"

// lyrenta-pack COMMAND [ARGUMENTS]: finds the command in the table and hands
// it the rest of the command line.
int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return ExitUsage;
    }
    std::string name = argv[1];
    if (name == "help" || name == "-h" || name == "--help") {
        if (argc < 3) {
            printUsage(stdout);
            return ExitOk;
        }
        const ToolCommand* command = findCommand(argv[2]);
        if (!command) {
            std::fprintf(stderr, "%s: no command \"%s\"\n", ToolName, argv[2]);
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
    return command->run(argc - 1, argv + 1);
}
