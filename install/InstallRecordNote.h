#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "install/InstallRecord.h"

// The install note: what an uninstall may write back, kept in a key beside
// the uninstall entry under HKEY_LOCAL_MACHINE, where only the installing
// account (an administrator) can write. The record in the installation
// folder can be appended to by whoever can write there; the uninstaller
// therefore writes back only data this note also holds, and lowers a
// shared count only as often as this note shows a raise of ours. The
// recorder (InstallRecordFile) writes it as it records each change; the
// uninstaller removes it once it is done.

// Keeps the data a Value item replaced. `created` (may be null) is set when
// this call made the note's key. False when the note cannot be written: an
// uninstall then leaves that value as the installation wrote it.
bool noteReplacedValue(const RecordItem& item, bool* created);
// Whether the note keeps exactly `item.previous` for the item's value.
bool isReplacedValueNoted(const RecordItem& item);

// The raises of a shared library's count that are ours.
struct SharedRaises {
    uint32_t count = 0;
    // The count did not exist before our first raise: at zero it goes.
    bool created = false;
};
// One raise more (the count was raised; `existedBefore`: it existed).
void noteSharedRaise(const std::string& path, bool existedBefore,
                     bool* created);
SharedRaises sharedRaisesNoted(const std::string& path);
// Writes the raises left; none left removes the library's entry.
bool setSharedRaisesNoted(const std::string& path, const SharedRaises& raises);

// Removes the whole note (after an uninstall, or a rollback of the run that
// made it).
void removeInstallNote();
