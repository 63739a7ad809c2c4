#pragma once

#include <windows.h>

// The answer to WM_GETOBJECT for a flat button's client area: an accessible
// object that says "push button", is named by the button's text without
// its mnemonic mark, reports focus and availability, and whose default
// action ("Press") clicks the button. Everything else is the system's
// standard object for the window. 0 when the system offers no accessibility
// (the caller then gives the default answer).
LRESULT flatButtonAccessibleObject(HWND button, WPARAM wParam);
