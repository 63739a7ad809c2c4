/*
 * Keeps one process-wide pointer to the boxes in use, which starts at the system's own.
 */
#include "core/MessageBoxes.h"

MessageBoxes::~MessageBoxes() = default;

namespace {

class SystemMessageBoxes : public MessageBoxes {
public:
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override {
        return MessageBoxA(owner, text, caption, type);
    }
};

SystemMessageBoxes systemBoxes;
MessageBoxes* current = &systemBoxes;

}  // namespace

MessageBoxes& messageBoxes() {
    return *current;
}

// Null puts the system's boxes back. The replacement is not owned here and must outlive its use.
MessageBoxes* setMessageBoxes(MessageBoxes* replacement) {
    MessageBoxes* previous = current;
    current = replacement != nullptr ? replacement : &systemBoxes;
    return previous;
}
