#pragma once

#include <windows.h>

// The wizard is per-monitor DPI aware (res/LyrentaSetup.manifest): what it
// draws itself (fonts made by hand, the logo) is sized for the DPI of the
// monitor its window is on.

constexpr UINT DefaultDpi = 96;

// Sent to each child after its parent moved to a monitor of another DPI
// (Windows 10 1703 and later); the headers name it only for newer targets.
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

// The DPI a window is drawn at: its monitor's on Windows versions that tell
// it per window, else the system's.
UINT windowDpi(HWND window);

// A length given for 96 DPI, at `dpi`.
int scaleForDpi(int length, UINT dpi);

// A length given in pixels for the wizard at 96 DPI, scaled as the dialog
// `dialog` (or the dialog holding it) is laid out now: its dialog units
// grow with the DPI as its font does, which is not always in proportion
// (a bitmap font comes in few sizes). What the wizard draws by hand beside
// its controls keeps to them that way. By the DPI when there is no dialog.
int scaleForDialog(int length, HWND dialog);
