#include "core/MessageBoxSink.h"

#include <cstdio>

namespace {

// Without a desktop the box becomes one line on stderr, so that host tools
// and tests still see what the setup would show.
class StderrMessageBoxSink : public MessageBoxSink {
public:
    void showMessageBox(const char* caption, const char* text) override {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
};

}  // namespace

MessageBoxSink& defaultMessageBoxSink() {
    static StderrMessageBoxSink sink;
    return sink;
}
