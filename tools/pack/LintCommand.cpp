#include "tools/pack/LintCommand.h"

#include <cstdio>

// Stands in until the lint command is written.
int lintCommand(int argc, char** argv) {
    std::fprintf(stderr, "lyrenta-pack: lint: not available yet\n");
    return 2;
}
