#pragma once

#include <windows.h>

// The installer's application messages. Their numbers are fixed: the pages,
// the frame, the install worker and the player agree on them.

// Frame -> page, wParam 0, lParam 0. The page refreshes its texts from the
// catalogue and its controls from the record before it is shown.
constexpr UINT WM_PAGE_ACTIVATE = WM_APP + 1;  // 32769

// Frame -> page, wParam 0, lParam 0. The page stores its controls into the
// record; its message result is TRUE to allow leaving (on Next a FALSE result
// keeps the page; on Previous the result is ignored).
constexpr UINT WM_PAGE_LEAVE = WM_APP + 2;  // 32770

// Progress page -> frame, wParam 0, lParam 0: the installation succeeded.
constexpr UINT WM_WIZARD_NEXT = WM_APP + 3;  // 32771

// Page -> frame: wParam a WizardEnableTarget, lParam 1 enable or 0 disable.
constexpr UINT WM_WIZARD_ENABLE = WM_APP + 4;  // 32772

enum WizardEnableTarget : WPARAM {
    WizardEnableAll = 0,       // Next, Previous and Cancel
    WizardEnableNextOnly = 1,  // any non-zero value addresses Next alone
};

// Install worker -> progress page, wParam 0; lParam non-zero when the
// installation failed, 0 when it succeeded.
constexpr UINT WM_INSTALL_DONE = WM_APP + 1000;  // 33768

// Installer -> the running player and its quick-start program, wParam 0,
// lParam 0: quit. This number is the interface with those programs.
constexpr UINT WM_PLAYER_QUIT = WM_APP + 548;  // 33316

// The window classes of the player and of its quick-start program: a
// top-level window of either means that program is running.
constexpr char PlayerWindowClass[] = "Lyrenta Window Class";
constexpr char QuickStartWindowClass[] = "LyrentaQuickStartClass";

// Frame or page -> flat button, wParam 0, lParam the colour (0x00BBGGRR).
constexpr UINT WM_FLAT_FACE = WM_APP + 3000;    // 35768: fill
constexpr UINT WM_FLAT_BORDER = WM_APP + 3001;  // 35769: frame, disabled text
constexpr UINT WM_FLAT_TEXT = WM_APP + 3002;    // 35770: enabled text
