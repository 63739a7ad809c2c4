// Times the wizard's installation for the installation benchmark, one line
// of "key=value" pairs:
//
//   bench_wizard.exe SETUP TARGET [ARGS]  walks SETUP's wizard (started with
//                                         ARGS, e.g. /LOG=FILE) as a person
//                                         would, installing into TARGET; ms
//                                         is the time from Next on the
//                                         summary to the finish page,
//                                         walked=1 when the whole walk
//                                         (Finished, exit code 0) succeeded
//
// scripts/bench-wizard sets it beside the same setup's unattended run.
#include <windows.h>

#include <cstdio>

#include "tests/e2e/walk/WizardWalker.h"

namespace {

// The setup's slowest installations in the benchmark take seconds; a
// broken one is ended rather than left hanging the run.
constexpr DWORD InstallLimitMs = 600000;

LARGE_INTEGER now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter;
}

double millisecondsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(to.QuadPart - from.QuadPart) /
           double(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_wizard SETUP TARGET [ARGS]\n");
        return 2;
    }
    LARGE_INTEGER pressed = {}, finished = {};
    bool ended = false;
    WalkPlan plan;
    plan.installDir = argv[2];
    if (argc == 4) plan.arguments = argv[3];
    plan.installTimeoutMs = InstallLimitMs;
    plan.beforeInstall = [&] { pressed = now(); };
    // The progress page is hidden when the frame shows the finish page;
    // watched closely, so that the figure is the setup's and not the
    // walker's polling interval. A box during the installation is a
    // failure: the limit ends the walk.
    plan.duringProgress = [&](ChildProcess& child, HWND, HWND page) {
        const DWORD start = GetTickCount();
        while (IsWindowVisible(page) && child.running()) {
            if (GetTickCount() - start > InstallLimitMs) return false;
            Sleep(1);
        }
        if (!ended) finished = now();
        ended = true;
        return true;
    };
    WizardWalker walker("");
    const bool walked = walker.walk(argv[1], plan);
    if (!walked)
        std::fprintf(stderr, "bench_wizard: %s\n", walker.error().c_str());
    std::printf("ms=%.1f walked=%d\n",
                ended ? millisecondsBetween(pressed, finished) : 0.0,
                walked ? 1 : 0);
    return walked ? 0 : 1;
}
