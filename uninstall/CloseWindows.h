#pragma once

// Asks every top-level window of `windowClass` to quit with WM_PLAYER_QUIT,
// as the setup does before it installs: each window is asked again about
// every 2.25 seconds until its process has exited or the window is gone.
// Returns the number of windows it asked.
int closeWindowsOfClass(const char* windowClass);
