#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/Handles.h"
#include "install/InstallChoices.h"
#include "install/InstallServices.h"
#include "install/PayloadExtraction.h"

class InstallOptions;
class InstallRecordFile;
class LanguageCatalog;
class PackageArchive;
class TargetFiles;

// Everything the worker reads; handed in, never found.
struct InstallEnvironment {
    // Status line 1014, WM_INSTALL_DONE, owner of the boxes.
    HWND progressPage = nullptr;
    InstallChoices* choices = nullptr;
    const InstallOptions* options = nullptr;
    const LanguageCatalog* catalog = nullptr;
    PackageArchive* package = nullptr;
    const char* languageChoice = "";
    ExtractProgress progress = nullptr;  // the progress page's onFileProgress
    // Stage 13 stores the connection page's settings for the player. An
    // unattended installation has no such page and keeps what the player
    // has stored.
    bool saveConnection = true;
    // Keys below HKEY_CURRENT_USER that the setup made before the worker
    // ran (the player's preference store at start-up); recorded as the
    // installation's. May be null.
    const std::vector<std::string>* keysMadeAtStartup = nullptr;
    // Folders, boxes, log and trace of every stage.
    InstallServices services;
};

// The installation: closes a running player and its quick-start program,
// extracts the payload, writes the licence text, runs the companion
// installers, registers the file types, creates the shortcuts, writes the
// registry entries and the connection settings, and reports to the
// progress page with WM_INSTALL_DONE (lParam 1 when extraction failed, 0
// after the last stage). Keeps nothing between runs: a retry starts again.
class InstallWorker {
public:
    explicit InstallWorker(const InstallEnvironment& environment);
    // All stages, then posts WM_INSTALL_DONE; returns the extraction result.
    int run();

private:
    // Every stage; what run() reports.
    int perform();
    void report(int extractionResult) const;
    void setStatus(const char* key) const;
    int extract(InstallRecordFile* record, TargetFiles* files) const;
    void showExtractionFailure(int result, const char* failedPath) const;
    // The product version (and the one it replaces) and the language in
    // effect, to the install log.
    void logVersionAndLanguage() const;
    // The bytes of the licence text written, 0 when none was.
    uint32_t writeLicense(TargetFiles* files) const;

    InstallEnvironment environment_;
};

// A hold for the end-to-end tests' walker, which photographs the progress
// page before the installation has moved it on: when an event of this name
// followed by the setup's process id (decimal) exists as the worker thread
// starts, the worker waits until it is set, at most InstallHoldLimitMs. No
// such event exists outside those tests; the walker makes it.
constexpr char InstallHoldEventPrefix[] = "Local\\LyrentaSetupHold.";
constexpr DWORD InstallHoldLimitMs = 30000;

// The box that tells of an extraction that failed with `result`: its text,
// with the failing path filled in, and its caption, in the catalogue's
// language. False for a result that shows no box.
struct ExtractionFailureBox {
    std::string text;
    std::string caption;
};
bool extractionFailureBox(int result, const char* failedPath,
                          const LanguageCatalog* catalog,
                          ExtractionFailureBox* box);

// The wizard's worker thread: one installation at a time. Made once by
// start-up and handed to the pages and the frame with the setup context.
class InstallWorkerThread {
public:
    InstallWorkerThread() = default;
    InstallWorkerThread(const InstallWorkerThread&) = delete;
    InstallWorkerThread& operator=(const InstallWorkerThread&) = delete;
    // Waits for a worker still running: its environment must outlive it.
    ~InstallWorkerThread();

    // Starts the stages on a new thread unless a worker is running; false
    // when one runs or the thread cannot start.
    bool start(const InstallEnvironment& environment);
    // A worker counts as running until its WM_INSTALL_DONE has been handled
    // and the handler called reported(): a Retry pressed between the
    // worker's end and its report starts nothing, and a Retry that answers
    // the report finds it free.
    bool running() const;
    void reported();
    // Waits until a running worker's thread has ended, answering the
    // messages it sends meanwhile.
    void wait();

private:
    static DWORD WINAPI threadMain(void* parameter);

    volatile LONG running_ = 0;
    // Between the thread that starts the worker and the one that waits.
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    KernelHandle thread_;
};
