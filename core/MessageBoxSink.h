#pragma once

// Where the catalogue and the install options show their fixed message
// boxes (a language file that does not parse, an address the shortcut
// object refuses): a box without owner and with an OK button. Portable, so
// the pack tool's lint reads catalogues on the host with the setup's own
// code; tests and the tool put in a sink of their own, so that a box is
// observed without anybody clicking it.
class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    virtual void showMessageBox(const char* caption, const char* text) = 0;
};

// The platform's sink: the message-box seam of core/MessageBoxes.h on
// Windows, a line on stderr elsewhere.
MessageBoxSink& defaultMessageBoxSink();
