#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Handles.h"
#include "core/Thread.h"
#include "install/InstallChoices.h"
#include "install/InstallServices.h"
#include "install/PayloadExtraction.h"

class InstallOptions;
class InstallRecordFile;
class LanguageCatalog;
class PackageArchive;
class TargetFiles;
struct RunJournal;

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
    // Set (from another thread) to stop the run before its next item; the
    // run then undoes its changes and reports ExtractCancelled. May be null.
    const SharedFlag* stop = nullptr;
    // A failed run undoes its changes before it reports (the unattended
    // mode); the wizard keeps a failed run for its Retry.
    bool rollBackOnFailure = false;
};

// The installation: closes a running player and its quick-start program,
// extracts the payload, writes the licence text, runs the companion
// installers, registers the file types, creates the shortcuts, writes the
// registry entries and the connection settings, and reports to the
// progress page with WM_INSTALL_DONE (lParam 1 when extraction failed, 2
// when it was stopped and undone, 0 after the last stage). Keeps nothing
// between runs: a retry starts again.
class InstallWorker {
public:
    explicit InstallWorker(const InstallEnvironment& environment);
    // All stages, then posts WM_INSTALL_DONE; returns the extraction result.
    // A failed run stays as it stopped unless rollBackOnFailure asks.
    int run();

private:
    friend class InstallWorkerThread;
    // Every stage; what run() reports. A run stopped, or failed with
    // rollBackOnFailure, is undone before it reports; another failed run
    // is handed to `keepFailed` when it is given, for a later rollback.
    int perform(std::unique_ptr<RunJournal>* keepFailed);
    // Stages 4 to 14.
    int install(InstallRecordFile* record, TargetFiles* files);
    bool stopAsked() const;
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

// Starts `routine` with `parameter` on a new thread: its handle, or null
// when no thread could be made (GetLastError() tells why).
using StartThreadFunction = HANDLE (*)(LPTHREAD_START_ROUTINE routine,
                                       void* parameter);
// The system's own: CreateThread with the default stack.
HANDLE startSystemThread(LPTHREAD_START_ROUTINE routine, void* parameter);

// The wizard's installations: the one worker thread at a time, its stop
// request and the failed run kept for a Retry or a Cancel. Made by
// whoever runs the wizard and handed to its pages and frame; each one is
// independent of any other.
class InstallWorkerThread {
public:
    // `startThread` makes each worker's thread (a test hands in one that
    // fails, as the system's does when it is out of memory or threads).
    explicit InstallWorkerThread(
        StartThreadFunction startThread = startSystemThread);
    InstallWorkerThread(const InstallWorkerThread&) = delete;
    InstallWorkerThread& operator=(const InstallWorkerThread&) = delete;
    // Waits for a worker still running (it reads its environment to the
    // end); a failed run still kept is forgotten, its changes stay.
    ~InstallWorkerThread();

    // Starts the stages on a new thread unless a worker counts as running;
    // false when one does or the thread cannot start (nothing then counts
    // as running and nothing is reported: the caller offers a Retry, as
    // after a failed run). The new run first undoes the failed run kept
    // from before (a Retry starts from where the machine was). A worker counts
    // as running until its WM_INSTALL_DONE has been handled and the handler
    // called reported(), so that a Retry pressed between the worker's end and
    // its report starts nothing. The run stops on this object's requestStop().
    bool start(const InstallEnvironment& environment);
    bool running() const { return running_.isSet(); }
    void reported() { running_.clear(); }
    // Asks the running worker to stop before its next item; it then undoes
    // its run and reports lParam 2.
    void requestStop() { stop_.set(); }
    // Undoes the last failed run (kept as it stopped); false when there is
    // none. Call only while no worker runs.
    bool rollBackFailedRun();
    // Waits until a running worker has ended, answering the messages it
    // sends to this thread's windows meanwhile (its status line, its
    // progress) but handling no posted ones.
    void wait();

private:
    static DWORD WINAPI threadMain(void* parameter);
    void keepFailedRun(std::unique_ptr<RunJournal> run);
    std::unique_ptr<RunJournal> takeFailedRun();

    StartThreadFunction startThread_;
    SharedFlag running_;
    // Asked for by the wizard's Cancel; cleared as each run starts.
    SharedFlag stop_;
    // The thread and the kept run, between the thread that starts and
    // waits and the worker thread that hands its failed run over.
    SlimLock lock_;
    KernelHandle thread_;
    std::unique_ptr<RunJournal> failedRun_;
};

// A hold for the end-to-end tests' walker, which photographs the progress
// page before the installation has moved it on: when an event of this name
// followed by the setup's process id (decimal) exists as the worker thread
// starts, the worker waits until it is set, at most InstallHoldLimitMs. No
// such event exists outside those tests; the walker makes it.
inline constexpr char InstallHoldEventPrefix[] = "Local\\LyrentaSetupHold.";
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
