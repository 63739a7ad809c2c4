#include "lang/MessageBoxSink.h"

#include <windows.h>

#include "core/MessageBoxes.h"

namespace {

// A box without owner and with an OK button only: discovery runs before the
// wizard has a window.
class Win32MessageBoxSink : public MessageBoxSink {
public:
    void showMessageBox(const char* caption, const char* text) override {
        messageBoxes().show(nullptr, text, caption, MB_OK);
    }
};

}  // namespace

MessageBoxSink& defaultMessageBoxSink() {
    static Win32MessageBoxSink sink;
    return sink;
}
