// A stand-in for the player, so that what the sample setup installs runs:
// a top-level window of the player's class that quits when the installer
// asks it to, and that shows where it runs from and which file it was asked
// to open, so that file associations and "Run Lyrenta now" can be seen to
// work. Another program (or a test) reads both lines from the window's
// child text controls.

#include <windows.h>

#include <string>

namespace {

constexpr char WindowClass[] = "Lyrenta Window Class";
constexpr char WindowTitle[] = "Lyrenta";
// The installer's request to quit; the number is the interface between the
// two programs.
constexpr UINT WM_PLAYER_QUIT = WM_APP + 548;  // 33316

// Child controls a reader finds by id.
constexpr int IdProgramLine = 100;
constexpr int IdFileLine = 101;

// The command line without the program's own name (quoted or not).
std::string argumentsOf(const char* commandLine) {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    std::string rest = p;
    // A shell "open" passes the document quoted: show it without quotes.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    if (RegisterClassA(&windowClass) == 0) return 1;

    HWND window = CreateWindowExA(
        0, WindowClass, WindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
        CW_USEDEFAULT, 480, 140, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;

    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program - 1);
    const std::string file = argumentsOf(GetCommandLineA());
    const std::string programLine = std::string("Program: ") + program;
    const std::string fileLine =
        "File: " + (file.empty() ? std::string("(none)") : file);
    CreateWindowExA(0, "STATIC", programLine.c_str(), WS_CHILD | WS_VISIBLE, 10,
                    10, 450, 20, window,
                    reinterpret_cast<HMENU>(INT_PTR(IdProgramLine)), instance,
                    nullptr);
    CreateWindowExA(0, "STATIC", fileLine.c_str(), WS_CHILD | WS_VISIBLE, 10,
                    40, 450, 20, window,
                    reinterpret_cast<HMENU>(INT_PTR(IdFileLine)), instance,
                    nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
