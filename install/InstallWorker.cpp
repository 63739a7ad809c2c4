#include "install/InstallWorker.h"

#include "install/InstallLog.h"

#include "LyrentaVersion.h"

#include <memory>
#include <new>
#include <string>

#include "core/ByteStream.h"
#include "core/ChangeRecorder.h"
#include "core/DeleteTree.h"
#include "core/Handles.h"
#include "core/MessageBoxes.h"
#include "core/PathJoin.h"
#include "install/CloseWindows.h"
#include "install/CompanionInstallers.h"
#include "install/DirectoryHelpers.h"
#include "install/FileAssociations.h"
#include "install/InstallFolders.h"
#include "install/InstallRecording.h"
#include "install/InstallText.h"
#include "install/PayloadNames.h"
#include "install/Rollback.h"
#include "install/Shortcuts.h"
#include "install/TargetFiles.h"
#include "install/SystemRegistration.h"
#include "lang/Keys.h"
#include "lang/TextTemplate.h"
#include "package/PackageArchive.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionSettings.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "install/PlayerProtocol.h"

namespace {

// The buffer that receives the path of a file that failed.
constexpr size_t FailedPathCapacity = 32768;
// How long the player's files are given to be released after it quit.
constexpr DWORD SettleAfterCloseMs = 3000;

void logStage(InstallLog* log, int number, const char* what) {
    std::string line = "stage ";
    line += std::to_string(number);
    line += ": ";
    line += what;
    logInstallStep(log, line);
}

}  // namespace

// One run's account, for its rollback: the record with this run's items and
// the files it moved aside.
struct RunJournal {
    explicit RunJournal(InstallLog* runLog) : log(runLog), record(runLog) {}
    InstallLog* log;
    std::string installDir;
    bool folderExisted = false;
    // Where the first level this run made for the folder starts (a parent
    // of it, or the folder itself).
    size_t firstCreated = size_t(-1);
    InstallRecordFile record;
    std::unique_ptr<TargetFiles> files;

    void rollBack() {
        rollBackRun(&record, files.get());
        if (files) files->discardAside();
        // The folder made for this run and the parents made for it, now
        // empty.
        if (!folderExisted)
            removeCreatedDirectories(installDir.c_str(), firstCreated);
    }
};

InstallWorker::InstallWorker(const InstallEnvironment& environment)
    : environment_(environment) {}

int InstallWorker::run() {
    int result = perform(nullptr);
    report(result);
    return result;
}

void InstallWorker::setStatus(const char* key) const {
    // A synchronous message: the page shows the text before the stage runs.
    if (environment_.progressPage != nullptr)
        SetDlgItemTextA(environment_.progressPage, IDC_PROGRESS_STATUS,
                        catalogText(environment_.catalog, key));
}

int InstallWorker::perform(std::unique_ptr<RunJournal>* keepFailed) {
    InstallChoices& choices = *environment_.choices;
    const char* installDir = choices.installDir;
    InstallLog* log = environment_.services.log;

    std::string line = "installing into ";
    line += installDir;
    logInstallStep(log, line);
    logVersionAndLanguage();
    logStage(log, 1, "closing the player");
    setStatus(KeyScreen7ShutdownLyrenta);
    int players = closeWindowsOfClass(PlayerWindowClass);
    logStage(log, 2, "closing the quick-start program");
    setStatus(KeyScreen7ShutdownQuickStart);
    int quickStarts = closeWindowsOfClass(QuickStartWindowClass);
    logStage(log, 3, "preparing");
    setStatus(KeyScreen7PrepareToInstall);
    if (players > 0 || quickStarts > 0) Sleep(SettleAfterCloseMs);

    // Everything from here on is noted in the record as it happens, for the
    // uninstaller; a reinstallation (or a retry) appends to it.
    std::unique_ptr<RunJournal> run(new (std::nothrow) RunJournal(log));
    if (!run) return ExtractCreateFailed;
    run->installDir = installDir;
    std::string folder = installDir;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    run->folderExisted =
        createDirectoryPath(folder.c_str(), &run->firstCreated) ==
        DirectoryPathExists;
    InstallRecordFile& record = run->record;
    if (openInstallRecord(&record, installDir) &&
        environment_.keysMadeAtStartup != nullptr)
        recordKeysMadeEarlier(&record, *environment_.keysMadeAtStartup);

    // Every file below the destination is created through this: what it
    // replaces is kept aside until the run ends.
    run->files.reset(new (std::nothrow) TargetFiles(folder, &record));
    if (!run->files) return ExtractCreateFailed;

    const int result = install(&record, run->files.get());
    if (result == ExtractDone) return result;
    // A stop asked for while a failure box was up also undoes the run.
    if (result == ExtractCancelled || stopAsked() ||
        environment_.rollBackOnFailure) {
        logInstallStep(log, "undoing this run's changes");
        run->rollBack();
    } else if (keepFailed != nullptr) {
        // The wizard's failed run stays as it stopped, for a Retry or a
        // Cancel that undoes it.
        *keepFailed = std::move(run);
    }
    return result;
}

bool InstallWorker::stopAsked() const {
    return environment_.stop != nullptr && environment_.stop->isSet();
}

namespace {

// The shell's first use beside the files' extraction, for the links stage
// (InstallFolders); ended when the stage is over or the run stops before.
class ShellWarmUp {
public:
    ShellWarmUp(InstallFolders* folders, uint32_t shortcutMask)
        : folders_(shortcutMask != 0 ? folders : nullptr) {
        if (folders_ != nullptr) folders_->startShellWarmUp();
    }
    ~ShellWarmUp() { end(); }
    ShellWarmUp(const ShellWarmUp&) = delete;
    ShellWarmUp& operator=(const ShellWarmUp&) = delete;

    void end() {
        if (folders_ != nullptr) folders_->endShellWarmUp();
        folders_ = nullptr;
    }

private:
    InstallFolders* folders_;
};

}  // namespace

int InstallWorker::install(InstallRecordFile* record, TargetFiles* files) {
    InstallChoices& choices = *environment_.choices;
    const char* installDir = choices.installDir;
    InstallLog* log = environment_.services.log;
    ShellWarmUp warmUp(environment_.services.folders, choices.shortcutMask);
    logStage(log, 4, "extracting the files");
    int result = extract(record, files);
    if (result != ExtractDone) {
        logInstallStep(log, "extraction failed: the installation stops");
        return result;
    }
    // Each later stage is one item: a stop asked for is obeyed before it.
    if (stopAsked()) return ExtractCancelled;

    logStage(log, 5, "writing the licence text");
    const uint32_t licenseBytes = writeLicense(files);
    logStage(log, 6, "removing the old plug-in");
    // Through a handle checked below the folder: "system" swapped for a
    // link since the files were written leads nowhere.
    // The folder as a string once, for every path composed below it.
    const std::string directory = installDir;
    removeEntryBelow(directory, joinPath(directory, ObsoletePlugin),
                     EntryKind::File);
    logStage(log, 7, "creating the skins and vis folders");
    for (const char* name : {SkinsFolder, VisFolder}) {
        const std::string folder = joinPath(directory, name);
        size_t first = 0;
        if (createDirectoryPath(folder.c_str(), &first) == 1)
            recordFoldersCreated(record, folder, first);
    }
    if (stopAsked()) return ExtractCancelled;

    if (optionIsYes(environment_.options, OptionsAttrWma)) {
        logStage(log, 8, "the Windows Media Audio runtime");
        setStatus(KeyScreen7InstallingWma);
        runCompanionInstaller(installDir, WmaRuntimeInstaller,
                              WmaRuntimeArguments, environment_.services.log);
    }
    if (optionIsYes(environment_.options, OptionsAttrSaf)) {
        logStage(log, 9, "the DRM component");
        setStatus(KeyScreen7InstallingIt);
        runCompanionInstaller(installDir, DrmComponentInstaller, nullptr,
                              environment_.services.log);
    }

    if (stopAsked()) return ExtractCancelled;
    const std::string player = joinPath(directory, PlayerExecutable);
    logStage(log, 10, "registering the file types");
    setStatus(KeyScreen7RegisteringTypes);
    registerFileTypes(choices.fileTypeMask, player.c_str(),
                      environment_.catalog, record);

    if (stopAsked()) return ExtractCancelled;
    logStage(log, 11, "creating the shortcuts");
    setStatus(KeyScreen7CreatingIcons);
    ShortcutChoices shortcuts;
    shortcuts.installDir = installDir;
    shortcuts.shortcutMask = choices.shortcutMask;
    shortcuts.owner = environment_.progressPage;
    shortcuts.catalog = environment_.catalog;
    shortcuts.options = environment_.options;
    shortcuts.recorder = record;
    shortcuts.services = &environment_.services;
    createShortcuts(shortcuts);
    warmUp.end();

    if (stopAsked()) return ExtractCancelled;
    logStage(log, 12, "configuring the registry");
    setStatus(KeyScreen7ConfiguringRegistry);
    const uint64_t installedBytes =
        (environment_.package != nullptr ? payloadSize(*environment_.package)
                                         : 0) +
        licenseBytes;
    registerInstallation(installDir, environment_.languageChoice,
                         environment_.options, installedBytes, record);

    if (environment_.saveConnection) {
        logStage(log, 13, "storing the connection settings");
        saveConnectionSettings(choices.connection, record);
    }
    logStage(log, 14, "installation complete");
    return ExtractDone;
}

int InstallWorker::extract(InstallRecordFile* record,
                           TargetFiles* files) const {
    if (environment_.package == nullptr) return ExtractDone;
    std::unique_ptr<char[]> failedPath(
        new (std::nothrow) char[FailedPathCapacity]);
    if (!failedPath) return ExtractCreateFailed;
    failedPath[0] = '\0';
    int result = extractPayload(
        environment_.services, *environment_.package, environment_.catalog,
        environment_.choices->installDir, environment_.progress,
        failedPath.get(), FailedPathCapacity, record, files, environment_.stop);
    // The page shows the files' progress at its own pace; what it has not
    // shown yet comes before the failure box or the next stage's text.
    if (environment_.progressPage != nullptr)
        SendMessageA(environment_.progressPage, WM_INSTALL_PROGRESS, 0, 0);
    if (result != ExtractDone) showExtractionFailure(result, failedPath.get());
    return result;
}

bool extractionFailureBox(int result, const char* failedPath,
                          const LanguageCatalog* catalog,
                          ExtractionFailureBox* box) {
    const char* textKey = nullptr;
    const char* captionKey = nullptr;
    if (result == ExtractCreateFailed) {
        textKey = KeyScreen7FileInUse;
        captionKey = KeyScreen7FileCreateError;
    } else if (result == ExtractWriteFailed) {
        textKey = KeyScreen7DiskMaybeFull;
        captionKey = KeyScreen7FileWriteError;
    } else if (result == ExtractEntryDamaged) {
        captionKey = KeyScreen7FileWriteError;
    } else {
        return false;
    }
    box->text = fillTemplate(
        textKey != nullptr ? catalogText(catalog, textKey) : DamagedEntryText,
        failedPath);
    box->caption = catalogText(catalog, captionKey);
    return true;
}

void InstallWorker::showExtractionFailure(int result,
                                          const char* failedPath) const {
    ExtractionFailureBox box;
    if (!extractionFailureBox(result, failedPath, environment_.catalog, &box))
        return;
    environment_.services.boxes->show(environment_.progressPage,
                                      box.text.c_str(), box.caption.c_str(),
                                      MB_OK | MB_ICONERROR);
}

uint32_t InstallWorker::writeLicense(TargetFiles* files) const {
    if (environment_.catalog == nullptr || environment_.package == nullptr)
        return 0;
    const char* entry = environment_.catalog->licenseEntryName();
    if (entry == nullptr) return 0;
    uint32_t size = 0;
    EntryData data(environment_.package->loadEntry(entry, &size));
    if (!data) return 0;
    const std::string path =
        joinPath(environment_.choices->installDir, LicenseFile);
    KernelHandle file;
    bool existed = false;
    if (files->create(path, false, &file, &existed) != TargetFiles::Created)
        return 0;
    DWORD written = 0;
    if (WriteFile(file.get(), data.get(), size, &written, nullptr) &&
        written == size)
        files->finish(&file, path, existed);
    else
        files->abandon(&file, path);
    return written == size ? size : 0;
}

void InstallWorker::logVersionAndLanguage() const {
    InstallLog* log = environment_.services.log;
    if (log == nullptr) return;
    // Over an earlier installation the log says which version it replaces.
    std::string line = "version " LYRENTA_VERSION_TEXT;
    const std::string earlier = installedVersion();
    if (!earlier.empty()) {
        line += " over the installed ";
        line += earlier;
    }
    logInstallStep(log, line);
    // The catalogue's language is the one the texts are in; the choice is
    // what the player is told (they differ when the package lacks it).
    if (environment_.catalog == nullptr) return;
    const char* texts = environment_.catalog->currentLanguageName();
    const char* choice = environment_.languageChoice;
    line = "language: ";
    line += texts;
    if (choice != nullptr && *choice != '\0' && lstrcmpiA(choice, texts) != 0) {
        line += " (chosen: ";
        line += choice;
        line += ')';
    }
    logInstallStep(log, line);
}

void InstallWorker::report(int extractionResult) const {
    if (environment_.progressPage != nullptr)
        PostMessageA(environment_.progressPage, WM_INSTALL_DONE, 0,
                     extractionResult == ExtractCancelled ? 2
                     : extractionResult != ExtractDone    ? 1
                                                          : 0);
}

namespace {

void waitForInstallHold() {
    char name[sizeof InstallHoldEventPrefix + 10];
    wsprintfA(name, "%s%lu", InstallHoldEventPrefix,
              static_cast<unsigned long>(GetCurrentProcessId()));
    KernelHandle hold(OpenEventA(SYNCHRONIZE, FALSE, name));
    if (hold) WaitForSingleObject(hold.get(), InstallHoldLimitMs);
}

}  // namespace

HANDLE startSystemThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
    return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

InstallWorkerThread::InstallWorkerThread(StartThreadFunction startThread)
    : startThread_(startThread) {}

InstallWorkerThread::~InstallWorkerThread() {
    wait();
}

namespace {

// What a new worker thread is handed: its run and the one that started it.
struct WorkerStart {
    WorkerStart(InstallWorkerThread* starter,
                const InstallEnvironment& environment)
        : owner(starter), worker(environment) {}
    InstallWorkerThread* owner;
    InstallWorker worker;
};

}  // namespace

DWORD WINAPI InstallWorkerThread::threadMain(void* parameter) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    waitForInstallHold();
    // A Retry undoes the failed attempt before it starts again, so that a
    // later Cancel can bring back what was there before either.
    start->owner->rollBackFailedRun();
    std::unique_ptr<RunJournal> failed;
    const int result = start->worker.perform(&failed);
    // Kept before the report, which is where a Cancel may look for it.
    if (failed) start->owner->keepFailedRun(std::move(failed));
    start->worker.report(result);
    return 0;
}

bool InstallWorkerThread::start(const InstallEnvironment& environment) {
    if (!running_.claim()) return false;
    stop_.clear();
    InstallEnvironment withStop = environment;
    withStop.stop = &stop_;
    WorkerStart* start = new (std::nothrow) WorkerStart(this, withStop);
    HANDLE thread =
        start != nullptr ? startThread_(threadMain, start) : nullptr;
    if (thread == nullptr) {
        delete start;
        running_.clear();
        return false;
    }
    SlimLockHold hold(lock_);
    thread_.reset(thread);
    return true;
}

void InstallWorkerThread::keepFailedRun(std::unique_ptr<RunJournal> run) {
    SlimLockHold hold(lock_);
    failedRun_ = std::move(run);
}

std::unique_ptr<RunJournal> InstallWorkerThread::takeFailedRun() {
    SlimLockHold hold(lock_);
    return std::move(failedRun_);
}

bool InstallWorkerThread::rollBackFailedRun() {
    std::unique_ptr<RunJournal> run = takeFailedRun();
    if (!run) return false;
    logInstallStep(run->log, "undoing the failed run's changes");
    run->rollBack();
    return true;
}

void InstallWorkerThread::wait() {
    HANDLE thread = nullptr;
    {
        SlimLockHold hold(lock_);
        thread = thread_.get();
    }
    if (thread == nullptr) return;
    // Posted messages wait, but messages the worker sends to the page (its
    // status line, its progress bars) are answered, or the worker would
    // wait for this thread while this thread waits for it.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE,
                                     QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
