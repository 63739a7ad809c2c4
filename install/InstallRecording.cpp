#include "install/InstallRecording.h"

#include "core/RegistryKey.h"
#include "install/DirectoryHelpers.h"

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
