/*
 * Searches for a window of the class, posts it a quit message and waits on its process, until no
 * window is found.
 */
#include "uninstall/CloseWindows.h"

#include <windows.h>

#include "ui/WizardMessages.h"

namespace {

constexpr int PollCount = 9;
constexpr DWORD PollMilliseconds = 250;

}  // namespace

int closeWindowsOfClass(const char* windowClass) {
    int count = 0;
    HWND previous = nullptr;
    for (;;) {
        HWND window = FindWindowA(windowClass, nullptr);
        if (window == nullptr) return count;
        // A window that outlasts its wait is found and asked again, but not counted twice in a
        // row.
        if (window != previous) ++count;
        previous = window;
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        PostMessageA(window, WM_PLAYER_QUIT, 0, 0);
        for (int poll = 0; poll < PollCount; ++poll) {
            DWORD code = 0;
            // Without a process handle the exit goes unseen and all 9 polls run.
            if (process != nullptr && GetExitCodeProcess(process, &code) &&
                code != STILL_ACTIVE)
                break;
            Sleep(PollMilliseconds);
        }
        if (process != nullptr) CloseHandle(process);
    }
}
