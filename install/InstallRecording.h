#pragma once

#include <string>
#include <vector>

#include "install/InstallRecordFile.h"

// Opens the record in the installation folder (creating the folder when
// the destination page has not) and notes that an installation begins.
// False when no record can be kept; the installation goes on without one.
bool openInstallRecord(InstallRecordFile* record, const char* installDir);

// Keys below HKEY_CURRENT_USER that the setup made before the worker ran,
// those still there.
void recordKeysMadeEarlier(InstallRecordFile* record,
                           const std::vector<std::string>& keys);
