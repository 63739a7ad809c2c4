#pragma once

#include <windows.h>

#include <memory>

#include <string>

#include "core/SlimLock.h"
#include "core/SystemLibrary.h"
#include "ui/WizardPage.h"

// The progress page's window, kept process-wide when the page is created:
// the install worker and onFileProgress address it from the worker thread.
extern HWND progressPageWindow;

// The extraction's per-file callback (worker thread). It only leaves the
// file's state with the page progressPageWindow names, which shows the newest
// one a few dozen times a second and when the worker sends WM_INSTALL_PROGRESS:
// the file's title in the status line, the overall bar at fileIndex /
// (fileCount + 1), the file bar at `percent`. The worker never waits for the
// page's repaints, whose cost is per change, not per file.
void onFileProgress(const char* targetPath, int percent, int fileIndex,
                    int fileCount);

// One file's state as the extraction reports it.
struct FileProgress {
    std::string targetPath;
    int percent = 0;
    int fileIndex = 0;
    int fileCount = 0;
};

// The newest file state, from the worker to the page: only the last one
// left counts, so the last file's name is what the user sees.
class FileProgressMailbox {
public:
    void leave(const char* targetPath, int percent, int fileIndex,
               int fileCount);
    // False when nothing new was left since the last take.
    bool take(FileProgress* progress);

private:
    SlimLock lock_;
    FileProgress latest_;
    bool waiting_ = false;
};

// Page 7 (dialog 108): on activation it locks the frame's navigation and
// starts the install worker, shows the worker's status line and its two
// progress bars, and when the worker reports back either moves the wizard
// on or shows Retry, which starts a new run. A run is never started while
// another one runs.
class ProgressPage : public WizardPage {
public:
    // The common dialogs' GetFileTitleA.
    using GetFileTitleFunction = short(WINAPI*)(const char*, char*, WORD);

    ProgressPage(InstallChoices& choices, const SetupContext& context);
    ~ProgressPage() override;

protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    bool onTimer(UINT_PTR timerId) override;
    void onActivate() override;
    bool onLeave() override;
    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // False when a run is already going or its thread cannot start.
    bool startWorker();
    void startOrFail();
    // The newest state onFileProgress left, if the page has not shown it.
    void showFileProgress();
    GetFileTitleFunction fileTitle();
    // A page whose window goes is no longer the one progressPageWindow
    // names.
    void forgetWindow();

    friend void onFileProgress(const char*, int, int, int);
    // What onFileProgress leaves for this page, from the worker thread.
    FileProgressMailbox fileProgress_;

    std::unique_ptr<SystemLibrary> commonDialogs_;
    GetFileTitleFunction getFileTitle_ = nullptr;
};
