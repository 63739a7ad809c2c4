/* Stands in for the player in a process of its own: a top-level window of
   the class named on the command line that ends the process when it is
   asked to quit (the application message WM_APP + 548). */
#include <windows.h>

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
    if (message == WM_APP + 548) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = argv[1];
    if (!RegisterClassA(&windowClass)) return 1;
    if (!CreateWindowA(argv[1], "stand-in", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                       windowClass.hInstance, NULL))
        return 1;
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
