#pragma once

#include <windows.h>

#include <string>

// A setup started for a test, with the one message box it may show found
// and answered from outside, the way a person would.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const std::string& exePath, const std::string& arguments);
    // Waits up to timeoutMs for a dialog box of the child; fills its caption
    // and the longest static text in it, then presses its OK button.
    bool answerMessageBox(DWORD timeoutMs, std::string* caption,
                          std::string* text);
    // Waits for the child to end; false on timeout (the child is killed).
    bool waitForExit(DWORD timeoutMs, DWORD* exitCode);

private:
    HWND findDialog() const;

    PROCESS_INFORMATION info_ = {};
};

// The Unix path of the build tree as Wine's Z: drive sees it.
std::string windowsPath(const std::string& unixPath);
