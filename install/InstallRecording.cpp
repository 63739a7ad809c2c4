#include "install/InstallRecording.h"

#include <shlobj.h>

#include "core/PathJoin.h"
#include "core/RegistryKey.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallFolders.h"
#include "install/PayloadNames.h"
#include "install/RegistryNames.h"

namespace {

// The extensions the file types step may associate.
constexpr const char* RecordedExtensions[] = {
    ".saf", ".mp3", ".mp2", ".mp1", ".wav", ".ogg", ".mod", ".xm",  ".it",
    ".s3m", ".669", ".cda", ".wma", ".wax", ".pls", ".pl",  ".m3u", ".lgf"};
constexpr char AudioCdPlay[] = "AudioCD\\shell\\play";
constexpr char AudioCdShell[] = "AudioCD\\shell";
constexpr char UninstallList[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace

bool openInstallRecord(InstallRecordFile* record, const char* installDir) {
    std::string folder = installDir != nullptr ? installDir : "";
    if (folder.empty()) return false;
    if (folder.back() != '\\') folder += '\\';
    // The folder itself is not recorded: the uninstaller removes it when
    // it is empty at the end, whoever made it.
    createDirectoryPath(folder.c_str(), nullptr);
    if (!record->open(installRecordPath(installDir))) return false;
    record->installationBegins(installDir);
    return true;
}

void recordKeysMadeEarlier(InstallRecordFile* record,
                           const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        RegistryKey probe;
        if (probe.open(HKEY_CURRENT_USER, key.c_str(), KEY_READ) ==
            ERROR_SUCCESS)
            record->append(RecordItem::key(RecordRoot::CurrentUser, key));
    }
}

void watchFileTypes(RegistryChangeRecorder* changes) {
    changes->watch(RecordRoot::ClassesRoot, ProgIdFile,
                   RegistryChangeRecorder::Tree);
    changes->watch(RecordRoot::ClassesRoot, ProgIdPlayList,
                   RegistryChangeRecorder::Tree);
    for (const char* extension : RecordedExtensions)
        changes->watch(RecordRoot::ClassesRoot, extension,
                       RegistryChangeRecorder::Key);
    changes->watch(RecordRoot::ClassesRoot, AudioCdShell,
                   RegistryChangeRecorder::KeyOnly);
    changes->watch(RecordRoot::ClassesRoot, AudioCdPlay,
                   RegistryChangeRecorder::Tree);
}

void watchRegistration(RegistryChangeRecorder* changes) {
    changes->watch(RecordRoot::CurrentUser, RegKeyVendor,
                   RegistryChangeRecorder::Tree);
    changes->watch(RecordRoot::CurrentUser, RegKeyRun,
                   RegistryChangeRecorder::Key, RegValueQuickStart);
    changes->watch(RecordRoot::LocalMachine, UninstallList,
                   RegistryChangeRecorder::KeyOnly);
    changes->watch(RecordRoot::LocalMachine, RegKeyUninstall,
                   RegistryChangeRecorder::Tree);
}

LinkFoldersRecorder::LinkFoldersRecorder(InstallRecordFile* record,
                                         InstallFolders& shellFolders,
                                         HWND owner)
    : record_(record != nullptr && record->isOpen() ? record : nullptr) {
    if (record_ == nullptr) return;
    std::string startMenu, desktop, appData;
    std::vector<std::string> folders;
    if (shellFolders.shellFolder(CSIDL_STARTMENU, owner, &startMenu)) {
        std::string group = joinPath(startMenu, ProgramGroupFolder);
        folders.push_back(group);
        // The levels below the start menu the step may have to make.
        for (size_t end = startMenu.size(); end < group.size();) {
            end = group.find('\\', end + 1);
            if (end == std::string::npos) end = group.size();
            std::string level = group.substr(0, end);
            if (!directoryExists(level.c_str())) groupLevels_.push_back(level);
        }
    }
    if (shellFolders.shellFolder(CSIDL_DESKTOPDIRECTORY, owner, &desktop))
        folders.push_back(desktop);
    if (shellFolders.shellFolder(CSIDL_APPDATA, owner, &appData))
        folders.push_back(joinPath(appData, QuickLaunchFolder));
    for (const std::string& folder : folders)
        folders_.emplace_back(new FolderChangeRecorder(record_, folder));
}

void LinkFoldersRecorder::commit() {
    if (record_ == nullptr) return;
    for (const std::string& level : groupLevels_)
        if (directoryExists(level.c_str())) record_->folderCreated(level);
    for (auto& folder : folders_) folder->commit();
}
