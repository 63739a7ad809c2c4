#pragma once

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
