#include "ui/ProgressPage.h"

#include "core/MessageBoxes.h"

#include <commctrl.h>

#include <cstring>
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

constexpr size_t TitleCapacity = 1024;
constexpr size_t StatusCapacity = 1024;
constexpr int BarRange = 100;
constexpr char CommonDialogsLibrary[] = "comdlg32.dll";
constexpr char FileTitleFunction[] = "GetFileTitleA";

using GetFileTitleFunction = short(WINAPI*)(const char*, char*, WORD);

// The name as the shell shows it: without its folders, and without its
// extension when the user's shell hides known ones. Without the common
// dialogs library the name after the last separator stands in.
std::string displayTitle(const char* path) {
    static SystemLibrary commonDialogs(CommonDialogsLibrary);
    static const auto getFileTitle =
        commonDialogs.function<GetFileTitleFunction>(FileTitleFunction);
    char title[TitleCapacity] = {};
    if (getFileTitle != nullptr &&
        getFileTitle(path, title, sizeof title - 1) == 0)
        return title;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return std::string(name).substr(0, TitleCapacity - 1);
}

}  // namespace

void onFileProgress(const char* targetPath, int percent, int fileIndex,
                    int fileCount) {
    HWND page = progressPageWindow;
    if (page == nullptr) return;
    std::string status = fillTemplate(uiText(KeyScreen7InstallingFile),
                                      displayTitle(targetPath).c_str());
    if (status.size() > StatusCapacity - 1) status.resize(StatusCapacity - 1);
    SetDlgItemTextA(page, IDC_PROGRESS_STATUS, status.c_str());
    const int overall =
        int(double(fileIndex) / (double(fileCount) + 1.0) * BarRange);
    SendDlgItemMessageA(page, IDC_PROGRESS_OVERALL, PBM_SETPOS, overall, 0);
    SendDlgItemMessageA(page, IDC_PROGRESS_FILE, PBM_SETPOS, percent, 0);
}

ProgressPage::ProgressPage(InstallChoices& choices, const SetupContext& context)
    : WizardPage(choices, context) {}

bool ProgressPage::onInit() {
    progressPageWindow = window();
    SendMessageA(item(IDC_PROGRESS_OVERALL), PBM_SETRANGE, 0,
                 MAKELPARAM(0, BarRange));
    SendMessageA(item(IDC_PROGRESS_FILE), PBM_SETRANGE, 0,
                 MAKELPARAM(0, BarRange));
    return true;
}

void ProgressPage::onActivate() {
    setItemText(IDC_PROGRESS_INTRO, text(KeyScreen7Part1));
    setItemText(IDC_PROGRESS_OVERALL_LABEL, text(KeyScreen7OverallProgress));
    enableWizard(WizardEnableAll, false);
    startWorker();
}

bool ProgressPage::onCommand(int id, int code, HWND control) {
    if (id != IDC_PROGRESS_RETRY) return false;
    // The button stays as it is; a press while a run is going starts
    // nothing, so there is never a second worker.
    startWorker();
    return true;
}

bool ProgressPage::onLeave() {
    enableWizard(WizardEnableAll, true);
    return true;
}

INT_PTR ProgressPage::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INSTALL_DONE) return FALSE;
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
    environment.keysMadeAtStartup = &playerProfile().createdKeys();
    environment.services = context().install;
    return context().worker != nullptr && context().worker->start(environment);
}
