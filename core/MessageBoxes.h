#pragma once

#include <windows.h>

// The one place where the setup shows a message box: every box of start-up,
// the catalogue, the install options and the wizard goes through
// messageBoxes(), so that a test can put a recorder in place, see each box
// and give the answer a person would have given (IDYES, IDNO, IDOK,
// IDRETRY) without a window appearing.
class MessageBoxes {
public:
    virtual ~MessageBoxes();
    // MessageBoxA's arguments and answer.
    virtual int show(HWND owner, const char* text, const char* caption,
                     UINT type) = 0;
};

// The process-wide boxes: the system's own unless a test set others.
MessageBoxes& messageBoxes();
// Puts `replacement` in place (null restores the system's MessageBoxA);
// returns the one that was in place. The replacement is not owned.
MessageBoxes* setMessageBoxes(MessageBoxes* replacement);
