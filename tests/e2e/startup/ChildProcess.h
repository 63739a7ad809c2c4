#pragma once

#include <windows.h>

#include <string>

// A setup started for a test, its windows found and its message boxes
// answered from outside, the way a person would.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const std::string& exePath, const std::string& arguments);
    // Waits up to timeoutMs for a visible dialog box of the child other than
    // `except`; null on timeout or when the child ended.
    HWND waitForDialog(DWORD timeoutMs, HWND except = nullptr) const;
    // Waits up to timeoutMs for a message box of the child (a dialog other
    // than `except`); fills its caption and the longest static text in it,
    // presses the button `answer` and waits until the box has gone. With
    // `enterKey` the answer is the box's default button, pressed with a
    // real Enter key once the box is in front.
    bool answerMessageBox(DWORD timeoutMs, std::string* caption,
                          std::string* text, int answer = IDOK,
                          HWND except = nullptr, bool enterKey = false);
    // Waits for the child to end; false on timeout (the child is killed).
    bool waitForExit(DWORD timeoutMs, DWORD* exitCode);
    bool running() const;
    DWORD processId() const { return info_.dwProcessId; }

private:
    HWND findDialog(HWND except) const;

    PROCESS_INFORMATION info_ = {};
};

// The Unix path of the build tree as Wine's Z: drive sees it.
std::string windowsPath(const std::string& unixPath);

// Brings a window of any process to the front, where the keyboard's events
// go; false when it is not in front within `timeoutMs`.
bool bringToFront(HWND window, DWORD timeoutMs = 2000);
// One key pressed and released through the window system (SendInput), with
// `modifier` (VK_MENU, VK_SHIFT, ...) held around it when not 0.
void pressKey(WORD key, WORD modifier = 0);

// The visible text of a window of any process.
std::string windowText(HWND window);
