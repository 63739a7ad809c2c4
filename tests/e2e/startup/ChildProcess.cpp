/*
 * Drives another program from a test. start() launches it and keeps its handles in info_, which
 * the other methods use until the destructor closes them. Dialogs are found by polling the
 * top-level windows for the child's process id and the dialog class. answerMessageBox() builds on
 * that search, then posts a command or goes through bringToFront() and pressKey() for real
 * keyboard input.
 */
#include "ChildProcess.h"

#include <vector>

ChildProcess::~ChildProcess() {
    // A null handle means no child was started. One still running, as after a failed assertion, is
    // ended here, since closing its handles would not end it.
    if (info_.hProcess != nullptr) {
        DWORD code = 0;
        if (GetExitCodeProcess(info_.hProcess, &code) && code == STILL_ACTIVE)
            TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool ChildProcess::start(const std::string& exePath,
                         const std::string& arguments) {
    // The quotes keep a path with spaces in one piece: C:\a b\s.exe with /x becomes "C:\a b\s.exe"
    // /x.
    std::string commandLine = "\"" + exePath + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exePath.c_str(), buffer.data(), nullptr, nullptr,
                          FALSE, 0, nullptr, nullptr, &startup,
                          &info_) != FALSE;
}

namespace {

struct DialogSearch {
    DWORD processId;
    HWND except;
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. #32770 is the system's window class
// for dialogs, message boxes included.
BOOL CALLBACK findProcessDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && window != search->except &&
        lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectLongestStatic(HWND child, LPARAM param) {
    auto* longest = reinterpret_cast<std::string*>(param);
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    // Strictly longer, so the first of equally long texts stays and a Static without text replaces
    // nothing.
    if (lstrlenA(text) > int(longest->size())) *longest = text;
    return TRUE;
}

}  // namespace

HWND ChildProcess::findDialog(HWND except) const {
    DialogSearch search = {info_.dwProcessId, except, nullptr};
    EnumWindows(findProcessDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ChildProcess::waitForDialog(DWORD timeoutMs, HWND except) const {
    DWORD start = GetTickCount();
    HWND dialog = nullptr;
    while ((dialog = findDialog(except)) == nullptr) {
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms. A timeout of 0 still searches once.
        if (GetTickCount() - start > timeoutMs) return nullptr;
        // This is also the pause between two searches.
        if (WaitForSingleObject(info_.hProcess, 20) == WAIT_OBJECT_0)
            return nullptr;
    }
    return dialog;
}

bool ChildProcess::answerMessageBox(DWORD timeoutMs, std::string* caption,
                                    std::string* text, int answer, HWND except,
                                    bool enterKey) {
    HWND dialog = waitForDialog(timeoutMs, except);
    if (dialog == nullptr) return false;
    *caption = windowText(dialog);
    text->clear();
    EnumChildWindows(dialog, collectLongestStatic,
                     reinterpret_cast<LPARAM>(text));
    // Posted, not sent, so that the test does not block while the child handles it. With
    // `enterKey` the value of `answer` is not used.
    if (!enterKey)
        PostMessageA(dialog, WM_COMMAND, answer, 0);
    else if (bringToFront(dialog))
        pressKey(VK_RETURN);
    else
        return false;
    // Gone before the caller goes on, so that a later search cannot find
    // this box again while it closes.
    DWORD start = GetTickCount();
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        if (GetTickCount() - start > timeoutMs) return false;
        // A child that has ended took its box with it, which counts as answered.
        if (WaitForSingleObject(info_.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    return true;
}

bool ChildProcess::running() const {
    return info_.hProcess != nullptr &&
           WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::waitForExit(DWORD timeoutMs, DWORD* exitCode) {
    // On timeout *exitCode is not written.
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(info_.hProcess, 1);
        return false;
    }
    return GetExitCodeProcess(info_.hProcess, exitCode) != FALSE;
}

bool bringToFront(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (GetForegroundWindow() == window) return true;
        // Asked again on each round, because the system may refuse the request or carry it out
        // later.
        SetForegroundWindow(window);
        if (!IsWindow(window) || GetTickCount() - start > timeoutMs)
            return false;
        Sleep(10);
    }
}

void pressKey(WORD key, WORD modifier) {
    // Room for modifier down, key down, key up, modifier up; without a modifier only two are sent.
    // A single SendInput call keeps other input from coming between them.
    INPUT events[4] = {};
    UINT count = 0;
    auto add = [&](WORD code, bool up) {
        events[count].type = INPUT_KEYBOARD;
        events[count].ki.wVk = code;
        events[count].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        ++count;
    };
    if (modifier != 0) add(modifier, false);
    add(key, false);
    add(key, true);
    if (modifier != 0) add(modifier, true);
    SendInput(count, events, sizeof(INPUT));
}

std::string windowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string windowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
