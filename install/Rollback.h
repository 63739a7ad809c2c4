#pragma once

#include <windows.h>

#include <string>

class InstallRecordFile;
class TargetFiles;

// Undoes this run's changes, newest first, from what the record kept of
// them (the run's own items, held in memory: never data read back from the
// file): files written are removed and the files they replaced come back
// from where TargetFiles kept them; folders and keys made go when empty;
// values return to what they held, or go; the shared library's count is
// lowered again; links written new go. A link or secret value that was
// replaced stays as this run left it (their earlier data is not kept).
// The record is then as it was before the run. Each change undone is
// logged (to the record's log).
void rollBackRun(InstallRecordFile* record, TargetFiles* files);

// Results of lowerOwnSharedRaise.
enum SharedLowering : int {
    SharedNoRaiseLeft = -2,     // the install note shows no raise of ours
    SharedLoweringFailed = -1,  // the count is missing or cannot be written
    SharedLowered = 0,
    SharedCountRemoved = 1,  // it reached zero and the installation made it
};

// Takes back one raise of the library's shared count, as far as the install
// note shows raises of ours (install/InstallRecordNote.h): a rollback and
// the uninstaller lower a count no more often than installations raised
// it, whatever their records say. `left` (may be null) receives the count
// left.
SharedLowering lowerOwnSharedRaise(const std::string& path, DWORD* left);
