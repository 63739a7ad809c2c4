#pragma once

#include <string>
#include <vector>

#include "uninstall/RemovalPlan.h"

// The machine as Win32 shows it: files by their attributes (a junction or
// symbolic link shows as a reparse point and is never gone through), values
// at their stored lengths.
class WindowsMachine : public MachineState {
public:
    PathState pathState(const std::string& path) override;
    bool readValue(RecordRoot root, const std::string& key,
                   const std::string& name, RecordValue* value) override;
    bool replacedValueKept(const RecordItem& item) override;
    uint32_t sharedRaises(const std::string& path) override;
};

// What a removal did, for the log and the closing box.
struct RemovalReport {
    std::vector<std::string> done;  // one line per change, in order
    std::vector<KeptItem> kept;     // the plan's and the failures
    // Folders that were not empty yet; tried again once the program's own
    // file and the record are gone.
    std::vector<RemovalStep> folderRetries;
    // Files the plan removes that must wait until this program's original
    // has exited (its own file).
    std::vector<RemovalStep> deferred;
};

// Carries out the plan's steps: its files first (a plan with many shares
// them out between a few threads), then the other steps in the plan's
// order; the report tells every step in the plan's order. A file whose
// path is among `deferredPaths` is not deleted now but put in
// report->deferred. Every file, link and folder is opened without
// following a link, checked to be the entry below its scope folder that the
// plan names, and deleted through that handle (core/DeleteTree.h): a link
// is never gone through.
void executeRemoval(const RemovalPlan& plan, MachineState& machine,
                    const std::vector<std::string>& deferredPaths,
                    RemovalReport* report);

// Carries out one file, folder or registry step; false when it failed or
// (for folders and keys) the item was not empty.
bool executeStep(const RemovalStep& step, MachineState& machine,
                 RemovalReport* report);

// The last part: the deferred files, then the folder retries, each once.
void finishRemoval(MachineState& machine, RemovalReport* report);

// One kept item as a line for the log.
std::string describeKept(const KeptItem& item);
