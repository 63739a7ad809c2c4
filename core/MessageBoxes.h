#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// The owner and style of a box: MessageBoxA's on Windows. Elsewhere (the
// pack tool's lint and the host tests read catalogues with the setup's own
// code) they are plain values.
#ifdef _WIN32
using BoxOwner = HWND;
using BoxStyle = UINT;
#else
using BoxOwner = void*;
using BoxStyle = unsigned;
#endif

// The one way the setup and the uninstaller show a message box: whoever
// shows one is handed a MessageBoxes, so that a test hands in a recorder,
// sees each box and gives the answer a person would have given (IDYES,
// IDNO, IDOK, IDRETRY) without a window appearing.
class MessageBoxes {
public:
    virtual ~MessageBoxes();
    // MessageBoxA's arguments and answer.
    virtual int show(BoxOwner owner, const char* text, const char* caption,
                     BoxStyle style) = 0;
    // A notice without owner and with an OK button only (a language file
    // that does not parse, an address the link object refuses): shown
    // before the wizard has a window, or by code that has none.
    void notify(const char* caption, const char* text);
};

// The system's boxes: MessageBoxA on Windows, a line on stderr elsewhere
// (so that host tools and tests still see what the setup would show).
class SystemMessageBoxes : public MessageBoxes {
public:
    int show(BoxOwner owner, const char* text, const char* caption,
             BoxStyle style) override;
};
