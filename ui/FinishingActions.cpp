#include "ui/FinishingActions.h"

#include "core/MessageBoxes.h"

#include <cstdlib>
#include <cstdio>
#include <string>

#include "core/Handles.h"
#include "core/PathJoin.h"
#include "core/RegistryKey.h"
#include "core/RunProgram.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "package/EntryName.h"
#include "package/PackageArchive.h"
#include "res/ResourceIds.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "core/DeleteTree.h"
#include "install/InstallChoices.h"
#include "install/RegistryNames.h"
#include "ui/SetupContext.h"
#include "ui/Shell.h"
#include "ui/WizardNames.h"

SystemRestart::~SystemRestart() = default;

namespace {

constexpr size_t TempPathCapacity = 2048;
constexpr size_t RegistryPathCapacity = 4096;
// Names tried for the post-install folder before giving up: each is new or
// refused, so a folder someone else made (or planted) is never used.
constexpr int PostInstallFolderAttempts = 64;

class SystemRestartRequest : public SystemRestart {
public:
    bool restart() override {
        // Whether the privilege could be enabled is not looked at: the
        // restart request itself says whether it was accepted.
        HANDLE raw = nullptr;
        if (OpenProcessToken(GetCurrentProcess(),
                             TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
            KernelHandle token(raw);
            TOKEN_PRIVILEGES privileges = {};
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME,
                                  &privileges.Privileges[0].Luid);
            AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr,
                                  nullptr);
        }
        return ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION |
                                             SHTDN_REASON_FLAG_PLANNED) != 0;
    }
};

SystemRestartRequest systemRestart;
SystemRestart* currentRestart = &systemRestart;

// The temporary-files path with a trailing backslash (unless empty).
std::string temporaryDirectory() {
    char path[TempPathCapacity] = {};
    DWORD length = GetTempPathA(sizeof path, path);
    if (length == 0 || length >= sizeof path) return std::string();
    return joinPath(path, "");
}

// A folder made new for this run below the temporary directory, with a
// trailing backslash; empty when none could be made. The post-install
// program runs from here, not from the shared temporary folder, where a
// DLL another program left beside it would be loaded with it.
std::string makePostInstallFolder() {
    const std::string temp = temporaryDirectory();
    if (temp.empty()) return temp;
    for (int attempt = 0; attempt < PostInstallFolderAttempts; ++attempt) {
        char name[16];
        const unsigned value =
            (unsigned(std::rand()) ^ (GetTickCount() << 4) ^
             (GetCurrentProcessId() << 8) ^ unsigned(attempt * 7919)) &
            0xFFFFF;
        std::snprintf(name, sizeof name, PostInstallDirectoryFormat, value);
        const std::string folder = joinPath(temp, name);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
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

void openInShell(HWND frame, const std::string& file) {
    shell().execute(frame, ShellVerbOpenCapitalised, file.c_str(), "", "",
                    SW_SHOWNORMAL);
}

void restartBox(HWND frame, const char* text) {
    setupContext().install.boxes->show(frame, text, RestartCaption,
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

SystemRestart* setSystemRestart(SystemRestart* replacement) {
    SystemRestart* previous = currentRestart;
    currentRestart = replacement != nullptr ? replacement : &systemRestart;
    return previous;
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
    std::string line = "\"" + program + "\"";
    if (silent) line += " /S TARGET=\"" + target + "\" ACTIVATE=1";
    line += " LANG=\"" + std::string(languageName) + "\"";
    return line;
}

void runEndOfInstallActions(HWND frame, InstallChoices& choices) {
    PackageArchive* package = setupContext().package;
    if (package == nullptr || !package->entryExists(EntryPostInstall)) return;
    const std::string folder = makePostInstallFolder();
    if (folder.empty()) return;

    extractCompanionFiles(*package, folder);
    const std::string program = joinPath(folder, PostInstallProgramFile);
    if (!(optionIsYes(setupContext().options, OptionsAttrCheckDwsPostInstall) &&
          componentIsBroken()) &&
        package->extractExactEntryToFile(program.c_str(), EntryPostInstall) ==
            0) {
        const LanguageCatalog* catalog = setupContext().catalog;
        const std::string line = postInstallCommandLine(
            program, optionIsYes(setupContext().options, OptionsAttrSilent),
            postInstallTarget(choices.installDir),
            catalog != nullptr ? catalog->currentLanguageName() : "");
        HWND page = choices.pageWindows[choices.currentPage];
        SetDlgItemTextA(page, IDC_PROGRESS_STATUS,
                        catalogText(setupContext().catalog,
                                    KeyScreen7InstallingInterTrust));
        // The frame answers no messages while the program runs.
        runProgramAndWait(nullptr, line);
    }
    // The program has ended (or never ran): nothing in the folder is needed
    // any more.
    deleteTree(folder.c_str(), true);
}

void runFinishedActions(HWND frame, InstallChoices& choices) {
    if (choices.runPlayer)
        openInShell(frame, joinPath(choices.installDir, PlayerProgramFile));
    if (choices.showInfo)
        openInShell(frame, joinPath(choices.installDir,
                                    catalogText(setupContext().catalog,
                                                KeyReadmeName)));
    if (choices.openDefaultApps) openInShell(frame, DefaultAppsSettingsPage);
    if (!optionIsYes(setupContext().options, OptionsAttrReboot)) return;
    restartBox(frame, RestartQuestion);
    if (!currentRestart->restart()) restartBox(frame, RestartFailed);
}
