#pragma once

#include <windows.h>
#include <shellapi.h>

// The shell's verb that opens a document or an address.
inline constexpr char ShellVerbOpen[] = "open";

// The few places where the setup hands something to the desktop: the
// shell's "open", starting a program through the shell, the
// Program Files folder and the folder browser. Start-up makes the system's
// one and hands it down with the setup's context, so that a test hands in
// its own and observes them without a person.
class Shell {
public:
    virtual ~Shell();
    // ShellExecuteA; true when the shell accepted the request.
    virtual bool execute(HWND owner, const char* verb, const char* file,
                         const char* parameters, const char* directory,
                         int show) = 0;
    // ShellExecuteExA; true when the shell accepted the request. With
    // SEE_MASK_NOCLOSEPROCESS the caller owns the process handle it fills.
    virtual bool executeEx(SHELLEXECUTEINFOA* info) = 0;
    // The Program Files folder as a path of at most MAX_PATH characters.
    virtual bool programFilesFolder(char* path) = 0;
    // The shell's folder browser, rooted at My Computer, with `owner` and
    // `title`. True when the user chose a folder that has a file-system
    // path; `path` (MAX_PATH characters) then holds it.
    virtual bool browseForFolder(HWND owner, const char* title, char* path) = 0;
};

// The system's shell.
class SystemShell : public Shell {
public:
    bool execute(HWND owner, const char* verb, const char* file,
                 const char* parameters, const char* directory,
                 int show) override;
    bool executeEx(SHELLEXECUTEINFOA* info) override;
    bool programFilesFolder(char* path) override;
    bool browseForFolder(HWND owner, const char* title, char* path) override;
};
