/*
 * Turns a notice into a box without owner through the virtual show(), so notices also reach
 * whichever MessageBoxes was handed in; off Windows, show() prints the box and answers as if OK
 * was pressed.
 */
#include "core/MessageBoxes.h"

#ifndef _WIN32
#include <cstdio>
#endif

namespace {

// MB_OK, which is 0 on every system.
constexpr BoxStyle OkOnly = 0;

}  // namespace

MessageBoxes::~MessageBoxes() = default;

void MessageBoxes::notify(const char* caption, const char* text) {
    show(nullptr, text, caption, OkOnly);
}

int SystemMessageBoxes::show(BoxOwner owner, const char* text,
                             const char* caption, BoxStyle style) {
#ifdef _WIN32
    return MessageBoxA(owner, text, caption, style);
#else
    (void)owner;
    (void)style;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;  // IDOK
#endif
}
