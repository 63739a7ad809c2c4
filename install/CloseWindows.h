#pragma once

// How closeWindowsOfClass waits for a window to go. Each request is
// followed by up to `polls` checks of the window's process, `pollMs`
// apart; a window still there afterwards is asked again, at most
// `requestsPerWindow` times, then left open so that the installation goes
// on (extraction then meets its locked files and offers Retry).
struct CloseWindowsTiming {
    unsigned pollMs = 250;
    unsigned polls = 9;
    unsigned requestsPerWindow = 4;
};

// Asks every top-level window of `className` to quit with WM_PLAYER_QUIT
// and waits for it as `timing` says. Returns the number of windows it
// asked.
int closeWindowsOfClass(
    const char* className,
    const CloseWindowsTiming& timing = CloseWindowsTiming());
