// A stand-in for the player's quick-start program: a hidden window of its
// class that lives until the installer (or the session) asks it to quit.
// "-nostick", the switch of the log-on entry, is accepted; the stand-in has
// nothing to keep loaded, so it changes nothing.

#include <windows.h>

namespace {

constexpr char WindowClass[] = "LyrentaQuickStartClass";
// The installer's request to quit; the number is the interface between the
// two programs.
constexpr UINT WM_PLAYER_QUIT = WM_APP + 548;  // 33316

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    switch (message) {
    case WM_PLAYER_QUIT:
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    if (RegisterClassA(&windowClass) == 0) return 1;
    // Never shown: the quick-start program has no window of its own.
    HWND window =
        CreateWindowExA(0, WindowClass, "Lyrenta QuickStart", WS_OVERLAPPED, 0,
                        0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
