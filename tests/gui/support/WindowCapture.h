#pragma once

#include <windows.h>

#include "tests/gui/support/CapturedImage.h"

// Copies what a window shows: it is repainted with its children first, then
// its pixels are copied from its device context. The window must be visible
// and not covered by another one (inside the Wine desktop of the tests only
// the test's own windows are on show).
bool captureWindow(HWND window, CapturedImage* image);  // frame and caption
bool captureClientArea(HWND window, CapturedImage* image);

// Independent of the screen: lets the window erase its background (client
// size) into a memory device context and returns the result. For controls
// that draw themselves there, such as the flat button.
bool renderEraseBackground(HWND window, CapturedImage* image);

// For a window of another process, which paints on its own thread when it
// gets round to it: once it and its children on show have nothing left to
// paint, copies what the screen shows of it (frame and caption, without
// asking it to repaint) until two copies a short while apart agree,
// so the image shows the window once it has painted, not half-way. False
// when they still differ after `timeoutMs` (the image is the last capture)
// or the window cannot be captured.
bool captureSettledWindow(HWND window, CapturedImage* image, DWORD timeoutMs);

// captureWindow written as a PNG file.
bool saveWindowPng(HWND window, const char* path);
// captureSettledWindow written as a PNG file.
bool saveSettledWindowPng(HWND window, const char* path, DWORD timeoutMs);
