#include "install/CloseWindows.h"

#include <windows.h>

#include "core/Handles.h"
#include "install/PlayerProtocol.h"

namespace {

// Waits until the window's process has ended or the cycle is over. A
// process that cannot be opened or asked waits the whole cycle.
void waitForExit(HWND window, const CloseWindowsTiming& timing) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    KernelHandle process(processId != 0 ? OpenProcess(PROCESS_QUERY_INFORMATION,
                                                      FALSE, processId)
                                        : nullptr);
    for (unsigned poll = 0; poll < timing.polls; ++poll) {
        DWORD code = 0;
        if (process && GetExitCodeProcess(process.get(), &code) &&
            code != STILL_ACTIVE)
            return;
        Sleep(timing.pollMs);
    }
}

}  // namespace

int closeWindowsOfClass(const char* className,
                        const CloseWindowsTiming& timing) {
    int count = 0;
    HWND previous = nullptr;
    unsigned requests = 0;
    while (HWND window = FindWindowA(className, nullptr)) {
        if (window != previous) {
            ++count;
            previous = window;
            requests = 0;
        }
        // A window that ignores the request must not hold the installation
        // for ever.
        if (requests == timing.requestsPerWindow) break;
        ++requests;
        PostMessageA(window, WM_PLAYER_QUIT, 0, 0);
        waitForExit(window, timing);
    }
    return count;
}
