#pragma once

#include <windows.h>

// The one place message boxes go through. The programs show real boxes;
// a test puts a recorder in place that answers for the user.
class MessageBoxes {
public:
    virtual ~MessageBoxes();
    virtual int show(HWND owner, const char* text, const char* caption,
                     UINT type) = 0;
};

// The process-wide boxes: the system's MessageBoxA unless a test set others.
MessageBoxes& messageBoxes();
// Puts `replacement` in place (null restores the system's); returns the one
// that was in place. The replacement is not owned.
MessageBoxes* setMessageBoxes(MessageBoxes* replacement);
