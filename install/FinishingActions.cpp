#include "install/FinishingActions.h"

#include <string>

#include "core/DeleteTree.h"
#include "core/Handles.h"
#include "core/MessageBoxes.h"
#include "core/NewFolder.h"
#include "core/PathJoin.h"
#include "core/RegistryKey.h"
#include "core/RunProgram.h"
#include "core/Shell.h"
#include "core/SystemRestart.h"
#include "install/FinishingNames.h"
#include "install/InstallChoices.h"
#include "install/InstallFolders.h"
#include "install/RegistryNames.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "package/EntryName.h"
#include "package/PackageArchive.h"
#include "package/WizardEntries.h"
#include "res/ResourceIds.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"

namespace {

constexpr size_t TempPathCapacity = 2048;
constexpr size_t RegistryPathCapacity = 4096;

// A folder made new for this run below the temporary directory, with a
// trailing backslash; empty when none could be made. The post-install
// program runs from here, not from the shared temporary folder, where a
// DLL another program left beside it would be loaded with it.
std::string makePostInstallFolder(const SetupContext& context) {
    return makeNewFolder(context.install.folders->temporaryFolder(),
                         PostInstallDirectoryFormat, *context.numbers,
                         TempPathCapacity);
}

// The companion files' entries keep their folders below "/postinstall/";
// a name that could reach outside the folder is left in the package.
void extractCompanionFiles(PackageArchive& package, const std::string& folder) {
    const PackageDirectory* directory = package.directory();
    if (directory == nullptr) return;
    const size_t prefixLength = sizeof EntryPostInstallPrefix - 1;
    for (size_t index = 0; index < directory->entries.size(); ++index) {
        const PackageEntry& entry = directory->entries[index];
        if (entry.isNumbered()) continue;
        if (entry.name.compare(0, prefixLength, EntryPostInstallPrefix) != 0)
            continue;
        const std::string rest = entry.name.substr(prefixLength);
        if (entryname::pathFault("/" + rest) != nullptr) continue;
        std::string relative;
        for (char c : rest) {
            if (c == '/') {
                CreateDirectoryA(joinPath(folder, relative).c_str(), nullptr);
                relative += '\\';
            } else {
                relative += c;
            }
        }
        // This very entry: a name another one starts with is not that one.
        package.extractEntryAtToFile(joinPath(folder, relative).c_str(),
                                     uint32_t(index));
    }
}

// With "checkdwspostinstall": a component that says where it is installed
// but lacks its service program is broken, and the post-install program
// must not run over it. No key, no value or a value of another type count
// as not installed.
bool componentIsBroken() {
    RegistryKey key;
    if (key.open(HKEY_LOCAL_MACHINE, RegKeyInterTrust) != ERROR_SUCCESS)
        return false;
    char path[RegistryPathCapacity] = {};
    DWORD size = sizeof path - 1;
    DWORD type = REG_NONE;
    if (key.queryValue(RegValueInterTrustPath, path, &size, &type) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    path[size < sizeof path ? size : sizeof path - 1] = '\0';
    const std::string service = joinPath(path, InterTrustServiceProgram);
    KernelHandle file(
        CreateFileA(service.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file;
}

void openInShell(HWND frame, const SetupContext& context,
                 const std::string& file) {
    context.shell->execute(frame, ShellVerbOpenCapitalised, file.c_str(), "",
                           "", SW_SHOWNORMAL);
}

void restartBox(HWND frame, const SetupContext& context, const char* text) {
    context.install.boxes->show(frame, text, RestartCaption,
                                MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

}  // namespace

bool defaultAppsInSettings() {
    // The manifest names Windows 10 among the supported systems, so the
    // system tells its own version rather than Windows 8's.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwMajorVersion >= 10;
}

std::string postInstallTarget(const char* installDir) {
    std::string directory = installDir;
    if (!directory.empty() && directory.back() == '\\') directory.pop_back();
    const size_t lastBackslash = directory.rfind('\\');
    const std::string parent = lastBackslash == std::string::npos
                                   ? std::string()
                                   : directory.substr(0, lastBackslash + 1);
    return parent + PostInstallTargetFolder;
}

std::string postInstallCommandLine(const std::string& program, bool silent,
                                   const std::string& target,
                                   const char* languageName) {
    std::string line = quotedCommand(program, silent ? " /S TARGET=\"" : "");
    if (silent) {
        line += target;
        line += "\" ACTIVATE=1";
    }
    line += " LANG=\"";
    line += languageName;
    line += '"';
    return line;
}

void runEndOfInstallActions(const SetupContext& context,
                            InstallChoices& choices) {
    PackageArchive* package = context.package;
    if (package == nullptr || !package->entryExists(EntryPostInstall)) return;
    const std::string folder = makePostInstallFolder(context);
    if (folder.empty()) return;

    extractCompanionFiles(*package, folder);
    const std::string program = joinPath(folder, PostInstallProgramFile);
    if (!(optionIsYes(context.options, OptionsAttrCheckDwsPostInstall) &&
          componentIsBroken()) &&
        package->extractExactEntryToFile(program.c_str(), EntryPostInstall) ==
            0) {
        const LanguageCatalog* catalog = context.catalog;
        const std::string line = postInstallCommandLine(
            program, optionIsYes(context.options, OptionsAttrSilent),
            postInstallTarget(choices.installDir),
            catalog != nullptr ? catalog->currentLanguageName() : "");
        HWND page = choices.pageWindows[choices.currentPage];
        SetDlgItemTextA(
            page, IDC_PROGRESS_STATUS,
            catalogText(context.catalog, KeyScreen7InstallingInterTrust));
        // The frame answers no messages while the program runs.
        runProgramAndWait(nullptr, line);
    }
    // The program has ended (or never ran): nothing in the folder is needed
    // any more.
    deleteTree(folder.c_str(), true);
}

void runFinishedActions(HWND frame, const SetupContext& context,
                        InstallChoices& choices) {
    if (choices.runPlayer)
        openInShell(frame, context,
                    joinPath(choices.installDir, PlayerProgramFile));
    if (choices.showInfo)
        openInShell(frame, context,
                    joinPath(choices.installDir,
                             catalogText(context.catalog, KeyReadmeName)));
    if (choices.openDefaultApps)
        openInShell(frame, context, DefaultAppsSettingsPage);
    if (!optionIsYes(context.options, OptionsAttrReboot)) return;
    restartBox(frame, context, RestartQuestion);
    if (!context.restart->restart()) restartBox(frame, context, RestartFailed);
}
