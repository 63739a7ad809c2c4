#include "core/MessageBoxes.h"

#include "core/MessageBoxSink.h"

MessageBoxes::~MessageBoxes() = default;

namespace {

class SystemMessageBoxes : public MessageBoxes {
public:
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override {
        return MessageBoxA(owner, text, caption, type);
    }
};

// A box without owner and with an OK button only: discovery runs before the
// wizard has a window.
class SeamMessageBoxSink : public MessageBoxSink {
public:
    void showMessageBox(const char* caption, const char* text) override {
        messageBoxes().show(nullptr, text, caption, MB_OK);
    }
};

SystemMessageBoxes systemBoxes;
MessageBoxes* current = &systemBoxes;

}  // namespace

MessageBoxes& messageBoxes() {
    return *current;
}

MessageBoxes* setMessageBoxes(MessageBoxes* replacement) {
    MessageBoxes* previous = current;
    current = replacement != nullptr ? replacement : &systemBoxes;
    return previous;
}

MessageBoxSink& defaultMessageBoxSink() {
    static SeamMessageBoxSink sink;
    return sink;
}
