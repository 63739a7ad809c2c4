#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "install/InstallRecordFile.h"
#include "install/RecordedChanges.h"

class InstallFolders;

// What the worker adds to its stages so that the install record lists
// everything the installation does; each stage calls one of these around
// its work.

// Opens the record in the installation folder (creating the folder when
// the destination page has not) and notes that an installation begins.
// False when no record can be kept; the installation goes on without one.
bool openInstallRecord(InstallRecordFile* record, const char* installDir);

// Keys below HKEY_CURRENT_USER that the setup made before the worker ran,
// those still there.
void recordKeysMadeEarlier(InstallRecordFile* record,
                           const std::vector<std::string>& keys);

// The keys the file types step writes: the ProgIDs, the extension keys and
// the audio CD play command.
void watchFileTypes(RegistryChangeRecorder* changes);
// The keys the registry stage and the connection settings write: the
// player's key, the log-on entry, the uninstall entry.
void watchRegistration(RegistryChangeRecorder* changes);

// The link folders (program group, desktop, quick launch) before the
// shortcuts step; commit() records the group folders it created and every
// link file written.
class LinkFoldersRecorder {
public:
    LinkFoldersRecorder(InstallRecordFile* record, InstallFolders& shellFolders,
                        HWND owner);
    void commit();

private:
    InstallRecordFile* record_;
    std::vector<std::string> groupLevels_;  // missing before, parents first
    std::vector<std::unique_ptr<FolderChangeRecorder>> folders_;
};
