#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/InstallRecord.h"

// What the uninstaller takes back, computed from the install record and the
// machine as it is now: pure logic over a MachineState, so that every
// decision (what goes, in which order, what stays and why) is tested on the
// host. RemovalExecutor (Win32) carries the steps out.

// Where the uninstaller may act, whatever the record says. Every path is a
// full Windows path without a trailing "\".
struct RemovalScope {
    std::string installDir;
    // The folders links may be written to: the program group, the desktop,
    // the quick-launch folder. Empty entries are ignored.
    std::vector<std::string> linkFolders;
    // The program group and the start menu it lies in: folders created for
    // the group (it and its parents below the start menu) may go too.
    std::string programGroup;
    std::string startMenu;
    // Full paths of the libraries whose shared count may be lowered.
    std::vector<std::string> sharedLibraries;
};

// One path as the machine has it now.
struct PathState {
    bool exists = false;
    bool directory = false;
    // A junction, symbolic link or other reparse point: never gone through.
    bool reparsePoint = false;
    uint64_t size = 0;
    uint64_t time = 0;  // last write, as a FILETIME number
};

// What the planner may ask of the machine.
class MachineState {
public:
    virtual ~MachineState() = default;
    virtual PathState pathState(const std::string& path) = 0;
    // False when the key or the value is missing.
    virtual bool readValue(RecordRoot root, const std::string& key,
                           const std::string& name, RecordValue* value) = 0;
    // Whether the install note, which only the installing account can
    // write, keeps exactly the data the Value item says it replaced: only
    // then is that data written back.
    virtual bool replacedValueKept(const RecordItem& item) = 0;
    // How many raises of the library's shared count the note shows as ours.
    virtual uint32_t sharedRaises(const std::string& path) = 0;
};

struct RemovalStep {
    enum Action {
        RemoveFile,    // path (a file or a link)
        RemoveFolder,  // path, only when empty
        RestoreValue,  // root, path, name back to value
        RemoveValue,   // root, path, name
        RemoveKey,     // root, path, only when it has no values or subkeys
        // Lower the count of the library at path once for each raise the
        // install note shows as ours, the note first; at zero the value goes
        // when the installation made it. The library itself is never
        // deleted.
        LowerSharedCount,
    };
    Action action = RemoveFile;
    std::string path;
    // For files, links and folders: the folder of the scope the path lies
    // in; no folder between it and the path may be a reparse point.
    std::string base;
    RecordRoot root = RecordRoot::CurrentUser;
    std::string name;
    RecordValue value;
};

struct KeptItem {
    enum Why {
        ExistedBefore,  // the file was there before the first installation
        Changed,        // changed since it was written: the user's now
        BehindLink,     // a junction or symbolic link on the way
        ValueChanged,   // the value no longer holds what was written
        NotRemoved,     // the removal was tried and failed (the executor)
        // The data it replaced is not kept where only the installation can
        // write: the value stays as the installation wrote it.
        Unprotected,
    };
    std::string what;
    Why why = Changed;
};

struct RemovalPlan {
    std::vector<RemovalStep> steps;  // in the order to carry them out
    std::vector<KeptItem> kept;
};

// Results of planRemoval.
enum PlanResult : int {
    PlanReady = 0,
    PlanOutOfScope = -1,  // the record names something outside the scope
};

// The steps for the record's items, newest first. A record naming anything
// outside the scope is refused whole (nothing is planned) and `fault`
// (may be null) says which item.
int planRemoval(const std::vector<RecordItem>& items, const RemovalScope& scope,
                MachineState& machine, RemovalPlan* plan, std::string* fault);

// Why the item lies outside the scope, or null when it lies inside.
const char* scopeFault(const RecordItem& item, const RemovalScope& scope);

// Whether `path` lies strictly below `base` (ASCII case ignored) with every
// segment a plain Windows name (no "." or "..", no ":", no device name);
// `rest` (may be null) receives the part below base.
bool isPlainPathBelow(const std::string& path, const std::string& base,
                      std::string* rest);

// Whether any existing folder strictly below `base` on the way to `path`,
// or `path` itself, is a reparse point.
bool crossesReparsePoint(MachineState& machine, const std::string& base,
                         const std::string& path);

// A registry root as the report writes it before a key's path: "HKLM\\".
const char* rootPrefix(RecordRoot root);

// A registry value as the report names it: "HKLM\path name", or
// "HKLM\path (default)" for the key's default value.
std::string valueLabel(RecordRoot root, const std::string& path,
                       const std::string& name);

// A path without the trailing "\" (a drive root "C:\" keeps its).
std::string withoutTrailingSeparator(const std::string& path);
// ASCII lower case, "/" as "\".
std::string foldPath(const std::string& path);
