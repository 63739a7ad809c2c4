#include "uninstall/Uninstaller.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "core/DeleteTree.h"
#include "core/MessageBoxes.h"
#include "core/RegistryKey.h"
#include "install/InstallRecordFile.h"
#include "install/InstallRecordNote.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/TextTemplate.h"
#include "setup/SingleInstance.h"
#include "setup/StartupTexts.h"
#include "install/CloseWindows.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallFolders.h"
#include "install/PlayerProtocol.h"
#include "uninstall/UninstallNames.h"

namespace {

// Shown when the installed catalogue is gone too (a damaged installation):
// a box of keys would tell the user nothing.
struct BuiltInText {
    const char* key;
    const char* text;
};
constexpr BuiltInText BuiltInTexts[] = {
    {KeyUninstallerTitle, "Uninstall Lyrenta"},
    {KeyUninstallerQuery,
     "Do you want to remove Lyrenta and everything its installation added "
     "from this computer?"},
    {KeyUninstallerNoRecord,
     "The record of the installation was not found in %s.\r\nNothing was "
     "removed."},
    {KeyUninstallerDamagedRecord,
     "The record of the installation in %s is damaged or names things the "
     "installation never wrote.\r\nNothing was removed."},
    {KeyUninstallerDone, "Lyrenta was removed from this computer."},
    {KeyUninstallerKeptFiles,
     "Lyrenta was removed from this computer. These files were changed after "
     "the installation and were kept:"},
    {KeyUninstallerAnotherRunning,
     "Lyrenta is being installed or removed on this computer right now.\r\n"
     "Nothing was removed. Please try again once that has finished."},
};

// The player waits a moment after quitting before its files are free.
constexpr DWORD PlayerExitPause = 3000;
// The log's lines end as the system's text files do.
constexpr char LineBreak[] = "\r\n";

// The shell's folders as the installation saw them.
std::string shellFolder(InstallFolders& folders, int csidl) {
    std::string path;
    if (!folders.shellFolder(csidl, nullptr, &path)) return std::string();
    return withoutTrailingSeparator(path);
}

std::string joined(const std::string& folder, const char* name) {
    if (folder.empty()) return std::string();
    return folder + "\\" + name;
}

}  // namespace

std::string longPathOf(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetLongPathNameA(path.c_str(), full, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return withoutTrailingSeparator(path);
    return withoutTrailingSeparator(full);
}

RemovalScope systemRemovalScope(const std::string& installDir,
                                InstallFolders& folders) {
    RemovalScope scope;
    scope.installDir = installDir;
    scope.startMenu = shellFolder(folders, CSIDL_STARTMENU);
    scope.programGroup = joined(scope.startMenu, ProgramGroupFolder);
    scope.linkFolders.push_back(scope.programGroup);
    scope.linkFolders.push_back(shellFolder(folders, CSIDL_DESKTOPDIRECTORY));
    scope.linkFolders.push_back(
        joined(shellFolder(folders, CSIDL_APPDATA), QuickLaunchFolder));
    std::string library;
    if (folders.sharedSystemLibraryPath(&library))
        scope.sharedLibraries.push_back(library);
    return scope;
}

Uninstaller::Uninstaller(const UninstallContext& context)
    : context_(context), recordPath_(installRecordPath(context.installDir)) {}

const char* Uninstaller::text(const char* key) const {
    const char* found =
        context_.catalog != nullptr ? context_.catalog->lookup(key, true) : key;
    if (found != key) return found != nullptr ? found : "";
    for (const BuiltInText& builtIn : BuiltInTexts)
        if (builtIn.key == key) return builtIn.text;
    return key;
}

int Uninstaller::refuse(const char* key, const std::string& argument,
                        const std::string& why) {
    writeLog("refused: " + why + "; nothing was removed");
    if (!context_.options.silent) {
        std::string message = fillTemplate(text(key), argument.c_str());
        context_.boxes->show(nullptr, message.c_str(),
                             text(KeyUninstallerTitle), MB_OK | MB_ICONERROR);
    }
    return ExitFailed;
}

bool Uninstaller::logLiesInInstallation() const {
    const std::string& log = context_.options.logPath;
    return !log.empty() &&
           isSameOrBelow(fullPathOf(log), fullPathOf(context_.installDir));
}

int Uninstaller::runAlone() {
    // Written over the record or a program of the installation, the log
    // would leave an installation that can no longer be removed (a refusal
    // or a No writes it too): refused before anything is written.
    if (logLiesInInstallation()) {
        if (!context_.options.silent) {
            const std::string message = fillTemplate(
                LogInInstallationText, context_.options.logPath.c_str());
            context_.boxes->show(nullptr, message.c_str(),
                                 text(KeyUninstallerTitle),
                                 MB_OK | MB_ICONERROR);
        }
        return ExitFailed;
    }
    // A setup installing meanwhile would write what this removes, and both
    // would report success over a half-removed installation. Held until
    // this object ends, past finish(), which removes the record and the
    // folder a setup started meanwhile would write into.
    if (guard_.claim() != InstallationClaim::Claimed)
        return refuse(KeyUninstallerAnotherRunning, context_.installDir,
                      "another installation or removal is running");
    return run();
}

int Uninstaller::run() {
    std::string bytes;
    if (!readWholeFile(recordPath_, &bytes))
        return refuse(KeyUninstallerNoRecord, context_.installDir,
                      "no record at " + recordPath_);
    std::vector<RecordItem> items;
    int badLine = 0;
    int read = parseInstallRecord(bytes, &items, &badLine);
    if (read != RecordRead || items.empty() ||
        items.front().kind != RecordItem::Begin) {
        std::string why = read == RecordDamaged
                              ? "line " + std::to_string(badLine) +
                                    " of the record is damaged"
                              : "the record has no installation in it";
        return refuse(KeyUninstallerDamagedRecord, recordPath_, why);
    }
    // The record names the folder as the installation was told it; this
    // program knows it as the system names it now (short names, case).
    const std::string& recorded = items.front().path;
    if (foldPath(longPathOf(recorded)) != foldPath(context_.installDir))
        return refuse(KeyUninstallerDamagedRecord, recordPath_,
                      "the record is of an installation into " + recorded);
    RemovalScope scope = context_.scope;
    scope.installDir = withoutTrailingSeparator(recorded);
    for (const RecordItem& item : items) {
        const char* fault = scopeFault(item, scope);
        if (fault != nullptr)
            return refuse(KeyUninstallerDamagedRecord, recordPath_,
                          std::string(fault) + ": " + item.path);
    }

    if (!context_.options.silent &&
        context_.boxes->show(nullptr, text(KeyUninstallerQuery),
                             text(KeyUninstallerTitle),
                             MB_YESNO | MB_ICONQUESTION) != IDYES) {
        writeLog("cancelled: nothing was removed");
        return ExitCancelled;
    }

    int closed = closeWindowsOfClass(PlayerWindowClass);
    closed += closeWindowsOfClass(QuickStartWindowClass);
    if (closed > 0) Sleep(PlayerExitPause);

    WindowsMachine machine;
    RemovalPlan plan;
    std::string fault;
    if (planRemoval(items, scope, machine, &plan, &fault) != PlanReady)
        return refuse(KeyUninstallerDamagedRecord, recordPath_, fault);
    std::vector<std::string> deferred;
    if (!context_.originalProgram.empty())
        deferred.push_back(context_.originalProgram);
    executeRemoval(plan, machine, deferred, &report_);
    // The record goes last: until then a second run could still finish
    // what this one could not.
    RemovalStep record;
    record.action = RemovalStep::RemoveFile;
    record.path = recordPath_;
    record.base = scope.installDir;
    report_.deferred.push_back(record);
    removed_ = true;

    bool failed = false;
    for (const KeptItem& item : report_.kept)
        failed = failed || item.why == KeptItem::NotRemoved;
    writeLog(failed ? "removed, but some items could not be removed"
                    : "removed");
    return failed ? ExitFailed : ExitRemoved;
}

void Uninstaller::finish() {
    if (!removed_) return;
    WindowsMachine machine;
    finishRemoval(machine, &report_);
    // With the record: a rerun before this point still finds in the note
    // what it may write back and which raises are left, never more.
    removeInstallNote();
    if (removeEntry(context_.installDir, EntryKind::Folder) == EntryRemoved)
        report_.done.push_back("removed folder " + context_.installDir);
    if (context_.options.silent) return;
    std::string message = text(KeyUninstallerDone);
    std::string changed;
    for (const KeptItem& item : report_.kept) {
        if (item.why == KeptItem::Changed || item.why == KeptItem::NotRemoved)
            changed += "\r\n" + item.what;
    }
    if (!changed.empty())
        message = std::string(text(KeyUninstallerKeptFiles)) + "\r\n" + changed;
    context_.boxes->show(nullptr, message.c_str(), text(KeyUninstallerTitle),
                         MB_OK | MB_ICONINFORMATION);
}

void Uninstaller::writeLog(const std::string& outcome) const {
    if (context_.options.logPath.empty()) return;
    std::string log = "record: ";
    log += recordPath_;
    log += LineBreak;
    for (const std::string& line : report_.done) {
        log += line;
        log += LineBreak;
    }
    for (const RemovalStep& step : report_.deferred) {
        log += "removed once the uninstaller has exited: ";
        log += step.path;
        log += LineBreak;
    }
    for (const KeptItem& item : report_.kept) {
        log += describeKept(item);
        log += LineBreak;
    }
    log += "outcome: ";
    log += outcome;
    log += LineBreak;
    HANDLE file =
        CreateFileA(context_.options.logPath.c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, log.data(), DWORD(log.size()), &written, nullptr);
    CloseHandle(file);
}
