#include "ui/FinishPage.h"

#include "core/MessageBoxes.h"

#include "core/SystemLibrary.h"
#include "install/FinishingActions.h"
#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "ui/WizardNames.h"

namespace {

constexpr UINT_PTR RuntimeCheckTimer = 0;
// Long enough for the page to be on show before the notice comes up.
constexpr UINT RuntimeCheckDelayMs = 300;

}  // namespace

FinishPage::FinishPage(InstallChoices& choices, const SetupContext& context)
    : WizardPage(choices, context) {}

void FinishPage::onActivate() {
    setItemText(IDC_FINISH_TEXT,
                catalogText(context().catalog, KeyScreen8Part1));
    setItemText(IDC_FINISH_RUN_PLAYER,
                catalogText(context().catalog, KeyScreen8RunLyrenta));
    setItemText(IDC_FINISH_SHOW_INFO,
                catalogText(context().catalog, KeyScreen8ShowInfo));
    if (optionOn(OptionsAttrWma))
        SetTimer(window(), RuntimeCheckTimer, RuntimeCheckDelayMs, nullptr);
    if (choices().runPlayer)
        CheckDlgButton(window(), IDC_FINISH_RUN_PLAYER, BST_CHECKED);
    if (choices().showInfo)
        CheckDlgButton(window(), IDC_FINISH_SHOW_INFO, BST_CHECKED);
    offerDefaultApps();
}

void FinishPage::offerDefaultApps() {
    // Where the settings decide, the associations alone do not make the
    // ticked types play with the player: the user is offered the page.
    const bool offered = choices().fileTypeMask != 0 && defaultAppsInSettings();
    if (!offered) choices().openDefaultApps = false;
    setItemText(IDC_FINISH_DEFAULT_APPS,
                catalogText(context().catalog, KeyScreen8DefaultApps));
    CheckDlgButton(window(), IDC_FINISH_DEFAULT_APPS,
                   choices().openDefaultApps ? BST_CHECKED : BST_UNCHECKED);
    ShowWindow(GetDlgItem(window(), IDC_FINISH_DEFAULT_APPS),
               offered ? SW_SHOW : SW_HIDE);
}

bool FinishPage::onCommand(int id, int code, HWND control) {
    switch (id) {
    case IDC_FINISH_SHOW_INFO:
        choices().showInfo = ticked(IDC_FINISH_SHOW_INFO);
        return true;
    case IDC_FINISH_RUN_PLAYER:
        choices().runPlayer = ticked(IDC_FINISH_RUN_PLAYER);
        return true;
    case IDC_FINISH_DEFAULT_APPS:
        choices().openDefaultApps = ticked(IDC_FINISH_DEFAULT_APPS);
        return true;
    default: return false;
    }
}

bool FinishPage::onTimer(UINT_PTR timerId) {
    if (timerId != RuntimeCheckTimer) return false;
    KillTimer(window(), RuntimeCheckTimer);
    if (!optionOn(OptionsAttrWma)) return true;
    // The runtime's installer may ask for a restart before its library can
    // be loaded; only then is there anything to say.
    SystemLibrary runtime(WmaRuntimeLibrary);
    if (runtime.loaded()) return true;
    context().install.boxes->show(
        window(), catalogText(context().catalog, KeyScreen8WmaInstalled),
        catalogText(context().catalog, KeyInstallerCaption),
        MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return true;
}

bool FinishPage::ticked(int id) const {
    return IsDlgButtonChecked(window(), id) == BST_CHECKED;
}

bool FinishPage::optionOn(const char* option) const {
    return optionIsYes(context().options, option);
}
