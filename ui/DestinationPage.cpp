#include "ui/DestinationPage.h"

#include <cstring>

#include "core/MessageBoxes.h"

#include <iterator>
#include <new>
#include <string>

#include "core/PathJoin.h"
#include "core/Shell.h"
#include "core/TemplateFormat.h"
#include "install/DirectoryHelpers.h"
#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "ui/WizardMessages.h"
#include "ui/WizardNames.h"

namespace {

struct ShortcutRow {
    const char* textKey;
    uint32_t bit;
};

const ShortcutRow ShortcutRows[] = {
    {KeyScreen3StartMenuShortcut, ShortcutStartMenu},
    {KeyScreen3DesktopShortcut, ShortcutDesktop},
    {KeyScreen3QuickLaunchShortcut, ShortcutQuickLaunch},
};

// installDir holds this many characters and its NUL.
constexpr int InstallDirLength = MAX_PATH - 1;

// Removes, deepest first, every level of `path` from `firstCreated` on
// that exists and is empty: all of them were made by the failed check.
void removePartlyCreated(const char* path, size_t firstCreated) {
    std::string level = path;
    while (level.size() > firstCreated) {
        RemoveDirectoryA(level.c_str());
        const size_t separator = level.find_last_of('\\');
        if (separator == std::string::npos || separator < firstCreated) break;
        level.erase(separator);
    }
}

}  // namespace

DestinationPage::DestinationPage(InstallChoices& choices,
                                 const SetupContext& context)
    : WizardPage(choices, context) {}

DestinationPage::~DestinationPage() = default;

bool DestinationPage::onInit() {
    HWND browseButton = item(IDC_DESTINATION_BROWSE);
    SendMessageA(browseButton, WM_FLAT_FACE, 0, GetSysColor(COLOR_BTNFACE));
    SendMessageA(browseButton, WM_FLAT_BORDER, 0, GetSysColor(COLOR_BTNSHADOW));
    SendMessageA(browseButton, WM_FLAT_TEXT, 0, GetSysColor(COLOR_3DDKSHADOW));
    // A typed path can never grow past what installDir holds; a longer one
    // from the folder browser is refused on leaving instead of being cut
    // into a different folder.
    SendMessageA(item(IDC_DESTINATION_DIR), EM_LIMITTEXT, InstallDirLength, 0);
    return true;
}

void DestinationPage::onActivate() {
    if (!folderOffered_) {
        folderOffered_ = true;
        if (context().offerInstallDir != nullptr)
            context().offerInstallDir(context(), choices().installDir,
                                      sizeof choices().installDir);
    }
    setItemText(IDC_DESTINATION_DIR, choices().installDir);
    // The list's check boxes and column are set up when the page is first
    // shown, not while the wizard's first window waits for every page.
    if (!shortcuts_)
        shortcuts_.reset(new (std::nothrow) CheckListView(
            item(IDC_DESTINATION_SHORTCUTS), context().catalog,
            *context().install.boxes));
    if (shortcuts_) {
        shortcuts_->clearRows();
        for (size_t row = 0; row < std::size(ShortcutRows); ++row)
            shortcuts_->addRow(
                catalogText(context().catalog, ShortcutRows[row].textKey),
                LPARAM(row));
        for (size_t row = 0; row < std::size(ShortcutRows); ++row)
            shortcuts_->setChecked(int(row), (choices().shortcutMask &
                                              ShortcutRows[row].bit) != 0);
    }
    setItemText(IDC_DESTINATION_DIR_GROUP,
                catalogText(context().catalog, KeyScreen3Part1));
    setItemText(IDC_DESTINATION_SHORTCUT_GROUP,
                catalogText(context().catalog, KeyScreen3Part2));
    setItemText(IDC_DESTINATION_BROWSE,
                catalogText(context().catalog, KeyScreen3Browse));
}

bool DestinationPage::onCommand(int id, int code, HWND control) {
    if (id != IDC_DESTINATION_BROWSE || code != BN_CLICKED) return false;
    browse();
    return true;
}

// The chosen folder with the player's own folder below it; installDir
// changes only when the page is left.
void DestinationPage::browse() {
    char folder[MAX_PATH] = {};
    if (!context().shell->browseForFolder(
            window(), catalogText(context().catalog, KeyScreen3SelectDir),
            folder))
        return;
    setItemText(IDC_DESTINATION_DIR, joinPath(folder, InstallDirName).c_str());
}

bool DestinationPage::onLeave() {
    if (!storeDestination()) {
        refuseDestination();
        return false;
    }
    // The rule start-up applies to the folder it starts with holds for the
    // one chosen here too.
    if (logLiesInDestination()) {
        refuseLogInDestination();
        return false;
    }
    uint32_t mask = 0;
    if (shortcuts_)
        for (size_t row = 0; row < std::size(ShortcutRows); ++row)
            if (shortcuts_->isChecked(int(row))) mask |= ShortcutRows[row].bit;
    choices().shortcutMask = mask;
    return true;
}

// Takes the edit box into installDir and checks that the folder exists or
// can be made. Folders made for the check are removed again at once.
bool DestinationPage::storeDestination() {
    HWND edit = item(IDC_DESTINATION_DIR);
    const int length = GetWindowTextLengthA(edit);
    // Cut to what the record holds, a longer path would name another
    // folder: it is refused, and installDir keeps its value.
    if (length > InstallDirLength) return false;
    GetWindowTextA(edit, choices().installDir, sizeof choices().installDir);
    // The rule "/D=" follows too: a full path, never a drive's root, kept
    // in the form the installation records and the uninstaller finds.
    std::string canonical;
    if (canonicalDestination(choices().installDir, &canonical) !=
        DestinationAccepted)
        return false;
    std::memcpy(choices().installDir, canonical.c_str(), canonical.size() + 1);
    if (directoryExists(choices().installDir)) return true;
    size_t firstCreated = 0;
    const int created =
        createDirectoryPath(choices().installDir, &firstCreated);
    if (created == DirectoryPathCreated)
        removeCreatedDirectories(choices().installDir, firstCreated);
    // A creation that failed part of the way (a name Windows refuses, deep
    // below a new folder) leaves the levels it made before: the check
    // takes those back too, so the disk is as it was.
    if (created == DirectoryPathCreateFailed)
        removePartlyCreated(choices().installDir, firstCreated);
    return created >= 0;
}

void DestinationPage::refuseDestination() {
    context().install.boxes->show(
        nullptr, catalogText(context().catalog, KeyScreen3NoMkdir),
        catalogText(context().catalog, KeyInstallerCaption),
        MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

bool DestinationPage::logLiesInDestination() const {
    return !context().logFile.empty() &&
           isSameOrBelow(context().logFile, choices().installDir);
}

void DestinationPage::refuseLogInDestination() {
    const std::string text =
        formatTemplate(LogInDestinationText,
                       TemplateValues::ofText(context().logFile.c_str()));
    context().install.boxes->show(
        nullptr, text.c_str(),
        catalogText(context().catalog, KeyInstallerCaption),
        MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
