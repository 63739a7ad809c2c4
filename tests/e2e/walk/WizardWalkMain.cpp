// wizard_walk <setup.exe> <screenshot directory> [install directory]:
// walks the setup's wizard through all nine pages, installing into the
// given directory (else the proposed one), with a PNG of every page. Used
// by `make run` when there is no display to show the wizard on.

#include <windows.h>

#include <cstdio>

#include "tests/e2e/walk/WizardWalker.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: wizard_walk <setup.exe> <directory> [install "
                     "directory]\n");
        return 2;
    }
    CreateDirectoryA(argv[2], nullptr);
    WizardWalker walker(argv[2]);
    WalkPlan plan;
    if (argc == 4) plan.installDir = argv[3];
    const bool walked = walker.walk(argv[1], plan);
    for (const std::string& shot : walker.screenshots())
        std::printf("%s\n", shot.c_str());
    if (!walked) {
        std::fprintf(stderr, "wizard_walk: %s\n", walker.error().c_str());
        return 1;
    }
    return 0;
}
