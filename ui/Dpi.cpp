#include "ui/Dpi.h"

UINT windowDpi(HWND window) {
    // GetDpiForWindow came with Windows 10 1607; user32 is always loaded.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : DefaultDpi;
}

int scaleForDpi(int length, UINT dpi) {
    return MulDiv(length, int(dpi), int(DefaultDpi));
}

namespace {

// The templates' font, 8 point MS Sans Serif, is 13 pixels high at 96 DPI:
// eight vertical dialog units.
constexpr int TemplateLineUnits = 8;
constexpr int TemplateLinePixels = 13;

}  // namespace

int scaleForDialog(int length, HWND dialog) {
    RECT line = {0, 0, 0, TemplateLineUnits};
    if (dialog != nullptr && MapDialogRect(dialog, &line) && line.bottom > 0)
        return MulDiv(length, line.bottom, TemplateLinePixels);
    return scaleForDpi(length, windowDpi(dialog));
}
