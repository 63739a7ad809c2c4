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
    if (!parseUninstallArguments(arguments, &options, nullptr))
        return ExitFailed;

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
