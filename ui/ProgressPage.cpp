#include "ui/ProgressPage.h"

#include <commctrl.h>

#include <cstring>
#include <new>
#include <string>

#include "core/SystemLibrary.h"
#include "install/InstallWorker.h"
#include "lang/Keys.h"
#include "lang/LanguageSelection.h"
#include "lang/TextTemplate.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"
#include "ui/WizardMessages.h"

HWND progressPageWindow = nullptr;

namespace {

// How often, at most, the page shows a new file state while files are
// written: 25 changes a second, however many files there are.
constexpr UINT_PTR ShowTimer = 1;
constexpr UINT ShowIntervalMs = 40;
constexpr size_t TitleCapacity = 1024;
constexpr size_t StatusCapacity = 1024;
constexpr int BarRange = 100;
constexpr char CommonDialogsLibrary[] = "comdlg32.dll";
constexpr char FileTitleFunction[] = "GetFileTitleA";

// The name as the shell shows it through `getFileTitle`: without its
// folders, and without its extension when the user's shell hides known
// ones. Without the common dialogs library the name after the last
// separator stands in.
std::string displayTitle(const char* path,
                         ProgressPage::GetFileTitleFunction getFileTitle) {
    char title[TitleCapacity] = {};
    if (getFileTitle != nullptr &&
        getFileTitle(path, title, sizeof title - 1) == 0)
        return title;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return std::string(name).substr(0, TitleCapacity - 1);
}

std::string itemText(HWND control) {
    std::string text(size_t(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(control, &text[0], int(text.size()))));
    return text;
}

// A control is changed only when its value does: each change repaints it.
void showText(HWND control, const std::string& text) {
    if (itemText(control) != text) SetWindowTextA(control, text.c_str());
}

void showPosition(HWND bar, int position) {
    if (SendMessageA(bar, PBM_GETPOS, 0, 0) != position)
        SendMessageA(bar, PBM_SETPOS, position, 0);
}

}  // namespace

void FileProgressMailbox::leave(const char* targetPath, int percent,
                                int fileIndex, int fileCount) {
    SlimLockHold hold(lock_);
    latest_.targetPath = targetPath;
    latest_.percent = percent;
    latest_.fileIndex = fileIndex;
    latest_.fileCount = fileCount;
    waiting_ = true;
}

bool FileProgressMailbox::take(FileProgress* progress) {
    SlimLockHold hold(lock_);
    const bool taken = waiting_;
    if (taken) *progress = latest_;
    waiting_ = false;
    return taken;
}

void onFileProgress(const char* targetPath, int percent, int fileIndex,
                    int fileCount) {
    // The page outlives every run the wizard starts (the frame ends only
    // once the run has reported); a page already gone has no object.
    auto* page =
        static_cast<ProgressPage*>(DialogBase::fromWindow(progressPageWindow));
    if (page == nullptr) return;
    page->fileProgress_.leave(targetPath, percent, fileIndex, fileCount);
}

void ProgressPage::showFileProgress() {
    FileProgress progress;
    if (!fileProgress_.take(&progress)) return;
    std::string status = fillTemplate(
        catalogText(context().catalog, KeyScreen7InstallingFile),
        displayTitle(progress.targetPath.c_str(), fileTitle()).c_str());
    if (status.size() > StatusCapacity - 1) status.resize(StatusCapacity - 1);
    showText(item(IDC_PROGRESS_STATUS), status);
    const int overall = int(double(progress.fileIndex) /
                            (double(progress.fileCount) + 1.0) * BarRange);
    showPosition(item(IDC_PROGRESS_OVERALL), overall);
    showPosition(item(IDC_PROGRESS_FILE), progress.percent);
}

ProgressPage::ProgressPage(InstallChoices& choices, const SetupContext& context)
    : WizardPage(choices, context) {}

ProgressPage::~ProgressPage() {
    forgetWindow();
}

void ProgressPage::forgetWindow() {
    if (window() != nullptr && progressPageWindow == window())
        progressPageWindow = nullptr;
}

// Loaded at the first file shown, not with the wizard, and kept with the
// page.
ProgressPage::GetFileTitleFunction ProgressPage::fileTitle() {
    if (!commonDialogs_) {
        commonDialogs_.reset(new (std::nothrow)
                                 SystemLibrary(CommonDialogsLibrary));
        if (commonDialogs_)
            getFileTitle_ = commonDialogs_->function<GetFileTitleFunction>(
                FileTitleFunction);
    }
    return getFileTitle_;
}

bool ProgressPage::onInit() {
    progressPageWindow = window();
    SendMessageA(item(IDC_PROGRESS_OVERALL), PBM_SETRANGE, 0,
                 MAKELPARAM(0, BarRange));
    SendMessageA(item(IDC_PROGRESS_FILE), PBM_SETRANGE, 0,
                 MAKELPARAM(0, BarRange));
    return true;
}

void ProgressPage::onActivate() {
    setItemText(IDC_PROGRESS_INTRO,
                catalogText(context().catalog, KeyScreen7Part1));
    setItemText(IDC_PROGRESS_OVERALL_LABEL,
                catalogText(context().catalog, KeyScreen7OverallProgress));
    enableWizard(WizardEnableAll, false);
    // Cancel stays: it stops the run and undoes it.
    enableWizard(WizardEnableCancelOnly, true);
    // Files' progress is shown on this page's clock, also during a Retry.
    SetTimer(window(), ShowTimer, ShowIntervalMs, nullptr);
    startOrFail();
}

void ProgressPage::startOrFail() {
    // A worker whose thread cannot start is a failed run: Retry, never a
    // page that waits for a report that will not come.
    if (!startWorker() && !context().worker->running())
        ShowWindow(item(IDC_PROGRESS_RETRY), SW_SHOW);
}

bool ProgressPage::onTimer(UINT_PTR timerId) {
    if (timerId != ShowTimer) return false;
    showFileProgress();
    return true;
}

bool ProgressPage::onCommand(int id, int code, HWND control) {
    if (id != IDC_PROGRESS_RETRY) return false;
    // The button stays as it is; a press while a run is going starts
    // nothing, so there is never a second worker.
    startOrFail();
    return true;
}

bool ProgressPage::onLeave() {
    KillTimer(window(), ShowTimer);
    enableWizard(WizardEnableAll, true);
    return true;
}

INT_PTR ProgressPage::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        forgetWindow();
        return FALSE;
    }
    if (message == WM_INSTALL_PROGRESS) {
        showFileProgress();
        return TRUE;
    }
    if (message != WM_INSTALL_DONE) return FALSE;
    // From here a Retry may start the next run; a close that came while it
    // ran goes first.
    context().worker->reported();
    SendMessageA(GetParent(window()), WM_WIZARD_RUN_ENDED, 0, 0);
    if (lParam != 0)
        ShowWindow(item(IDC_PROGRESS_RETRY), SW_SHOW);
    else
        SendMessageA(GetParent(window()), WM_WIZARD_NEXT, 0, 0);
    return TRUE;
}

bool ProgressPage::startWorker() {
    InstallEnvironment environment;
    environment.progressPage = window();
    environment.choices = &choices();
    environment.options = context().options;
    environment.catalog = context().catalog;
    environment.package = context().package;
    environment.languageChoice = languageChoice;
    environment.progress = onFileProgress;
    environment.keysMadeAtStartup = &context().profile->createdKeys();
    environment.services = context().install;
    return context().worker->start(environment);
}
