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
    // presses the button `answer` and waits until the box has gone.
    bool answerMessageBox(DWORD timeoutMs, std::string* caption,
                          std::string* text, int answer = IDOK,
                          HWND except = nullptr);
    // Waits for the child to end; false on timeout (the child is killed).
    bool waitForExit(DWORD timeoutMs, DWORD* exitCode);
    bool running() const;

private:
    HWND findDialog(HWND except) const;

    PROCESS_INFORMATION info_ = {};
};

// The Unix path of the build tree as Wine's Z: drive sees it.
std::string windowsPath(const std::string& unixPath);

// The visible text of a window of any process.
std::string windowText(HWND window);
