// uninstall.exe: takes back what the installation recorded. A thin entry
// point over the uninstall library.

#include <windows.h>

#include <string>
#include <vector>

#include "core/MessageBoxes.h"
#include "core/RegistryKey.h"
#include "core/SystemLibrary.h"
#include "install/InstallFolders.h"
#include "lang/Keys.h"
#include "settings/RegistryNames.h"
#include "uninstall/FolderLanguageCatalog.h"
#include "uninstall/SelfCopy.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/UninstallNames.h"

namespace {

// Fixed English, like the setup's own list of switches: it is shown before
// any installed catalogue is looked for.
constexpr char SwitchesCaption[] = "Lyrenta Uninstaller";
constexpr char SwitchesText[] =
    "Removes the Lyrenta media player installed in this program's "
    "folder.\n\n"
    "/S\tremove without asking\n"
    "/LOG=FILE\twrite a log of what is removed\n"
    "/?\tthis list\n\n"
    "Exit codes: 0 removed, 1 the removal was declined, 2 refused or "
    "something could not be removed.";
constexpr char UnknownSwitchText[] = "Unknown switch: ";

void showSwitches(const std::string& unknown) {
    std::string text = SwitchesText;
    if (!unknown.empty()) text = UnknownSwitchText + unknown + "\n\n" + text;
    SystemMessageBoxes boxes;
    boxes.show(nullptr, text.c_str(), SwitchesCaption,
               MB_OK | (unknown.empty() ? MB_ICONINFORMATION : MB_ICONERROR));
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The language the player was installed in, as its preferences keep it.
std::string installedLanguage() {
    RegistryKey key;
    if (key.open(HKEY_CURRENT_USER, RegKeyPreferencesPath, KEY_QUERY_VALUE) !=
        ERROR_SUCCESS)
        return std::string();
    std::string bytes;
    DWORD type = REG_NONE;
    if (key.queryBytes(RegValueLanguage, &bytes, &type) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    return std::string(bytes.c_str());  // up to a stored NUL
}

// Removes the installation `original` belongs to; `original` is the file
// whose removal waits until this run's end.
int removeInstallation(const std::string& original,
                       const UninstallOptions& options, bool fromCopy) {
    std::string installDir = longPathOf(folderOf(original));
    // Loaded whole before anything is removed: the catalogue files are
    // among what goes.
    FolderLanguageCatalog catalog(installDir + "\\" + LanguageFolder);
    catalog.selectFallbackLanguage(FallbackLanguageName);
    std::string language = installedLanguage();
    if (language.empty() || catalog.selectLanguage(language.c_str()) != 0)
        catalog.selectLanguage(FallbackLanguageName);

    SystemInstallFolders folders;
    SystemMessageBoxes boxes;
    UninstallContext context;
    context.installDir = installDir;
    context.scope = systemRemovalScope(installDir, folders);
    context.boxes = &boxes;
    context.originalProgram = original;
    context.options = options;
    context.catalog = &catalog;
    Uninstaller uninstaller(context);
    int result = uninstaller.run();
    if (fromCopy) reportToOriginal(options, result);
    uninstaller.finish();
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // First, as the setup does: the uninstaller runs from the installation
    // folder and from a copy under the temporary folder, where a DLL of a
    // system name may have been put beside it.
    restrictDllSearchToSystem();
    std::vector<std::string> arguments = splitCommandLine(GetCommandLineA());
    if (!arguments.empty()) arguments.erase(arguments.begin());
    UninstallOptions options;
    std::string fault;
    if (!parseUninstallArguments(arguments, &options, &fault)) {
        // Nobody is at the screen to read a box under /S.
        if (!options.silent) showSwitches(fault);
        return ExitFailed;
    }
    if (options.help) {
        showSwitches(std::string());
        return ExitRemoved;
    }

    std::string self = ownProgramPath();
    if (self.empty()) return ExitFailed;
    if (!options.origin.empty()) {
        int result = removeInstallation(options.origin, options, true);
        removeAtRestart(self);
        return result;
    }
    int result = ExitFailed;
    if (runFromCopy(self, options, &result)) return result;
    // No copy could run: remove in place; this file goes at the restart.
    result = removeInstallation(self, options, false);
    if (GetFileAttributesA(self.c_str()) != INVALID_FILE_ATTRIBUTES)
        MoveFileExA(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return result;
}
