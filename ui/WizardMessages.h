#pragma once

#include <windows.h>

// The worker and player messages the progress page also handles.
#include "install/PlayerProtocol.h"

// The wizard's application messages. Their numbers are fixed: the pages,
// the frame and the flat buttons agree on them.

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

// Progress page -> frame, sent as it handles the worker's report (before it
// acts on it): the run has ended, a close request kept meanwhile is acted on.
constexpr UINT WM_WIZARD_RUN_ENDED = WM_APP + 6;  // 32774

enum WizardEnableTarget : WPARAM {
    WizardEnableAll = 0,         // Next, Previous and Cancel
    WizardEnableNextOnly = 1,    // Next alone
    WizardEnableCancelOnly = 2,  // Cancel alone (during the installation)
};

// Frame or page -> flat button, wParam 0, lParam the colour (0x00BBGGRR).
constexpr UINT WM_FLAT_FACE = WM_APP + 3000;    // 35768: fill
constexpr UINT WM_FLAT_BORDER = WM_APP + 3001;  // 35769: frame, disabled text
constexpr UINT WM_FLAT_TEXT = WM_APP + 3002;    // 35770: enabled text
