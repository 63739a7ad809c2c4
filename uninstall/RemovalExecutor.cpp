#include "uninstall/RemovalExecutor.h"

#include <windows.h>

#include <string>
#include <utility>

#include "core/DeleteTree.h"
#include "core/Handles.h"
#include "core/RegistryKey.h"
#include "install/FileHelpers.h"
#include "install/InstallRecordFile.h"
#include "install/InstallRecordNote.h"
#include "install/Rollback.h"
#include "uninstall/UninstallNames.h"

namespace {

// One line of what was done: `what`, then the thing it was done to.
void noteDone(RemovalReport* report, const char* what,
              const std::string& subject, const char* tail = "") {
    std::string line = what;
    line += subject;
    line += tail;
    report->done.push_back(std::move(line));
}

uint64_t joinWords(DWORD high, DWORD low) {
    return (uint64_t(high) << 32) | low;
}

std::string valueLabel(const RemovalStep& step) {
    return ::valueLabel(step.root, step.path, step.name);
}

// Through a handle checked after opening (core/DeleteTree.h): a folder on
// the way swapped for a link after the plan was made leads nowhere.
// With a remover the folders of the last entry are still held; a single
// step walks alone.
int removeBelow(const RemovalStep& step, EntryRemover* remover,
                EntryKind kind) {
    return remover != nullptr ? remover->remove(step.base, step.path, kind)
                              : removeEntryBelow(step.base, step.path, kind);
}

// The report of one file's removal (`result` of removeBelow).
bool reportFileRemoval(const RemovalStep& step, int result,
                       RemovalReport* report) {
    switch (result) {
    case EntryRemoved:
    case EntryMissing:
        noteDone(report, "removed file ", step.path);
        return true;
    case EntryThroughLink:
        report->kept.push_back({step.path, KeptItem::BehindLink});
        return false;
    default:
        report->kept.push_back({step.path, KeptItem::NotRemoved});
        return false;
    }
}

bool deleteFileStep(const RemovalStep& step, EntryRemover* remover,
                    RemovalReport* report) {
    return reportFileRemoval(step, removeBelow(step, remover, EntryKind::File),
                             report);
}

bool removeFolderStep(const RemovalStep& step, EntryRemover* remover,
                      RemovalReport* report) {
    // Only an empty folder goes: whatever the user put in it stays.
    switch (removeBelow(step, remover, EntryKind::Folder)) {
    case EntryRemoved:
        noteDone(report, "removed folder ", step.path);
        return true;
    case EntryMissing: return true;
    case EntryThroughLink:
        report->kept.push_back({step.path, KeptItem::BehindLink});
        return false;
    default: return false;
    }
}

// One raise after the other, each taken off the install note before the
// count: a run stopped midway and run again lowers only what is left.
bool lowerSharedCount(const RemovalStep& step, RemovalReport* report) {
    for (;;) {
        DWORD left = 0;
        switch (lowerOwnSharedRaise(step.path, &left)) {
        case SharedNoRaiseLeft: return true;
        case SharedLoweringFailed: return false;
        case SharedCountRemoved:
            noteDone(report, "removed the shared count of ", step.path);
            return true;
        case SharedLowered:
            report->done.push_back("lowered the shared count of " + step.path +
                                   " to " + std::to_string(left));
            break;
        }
    }
}

}  // namespace

PathState WindowsMachine::pathState(const std::string& path) {
    PathState state;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return state;
    state.exists = true;
    state.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state.reparsePoint =
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    state.size = joinWords(data.nFileSizeHigh, data.nFileSizeLow);
    state.time = joinWords(data.ftLastWriteTime.dwHighDateTime,
                           data.ftLastWriteTime.dwLowDateTime);
    return state;
}

bool WindowsMachine::readValue(RecordRoot root, const std::string& key,
                               const std::string& name, RecordValue* value) {
    RegistryKey open;
    if (open.open(recordRootKey(root), key.c_str(), KEY_QUERY_VALUE) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    if (open.queryBytes(name.c_str(), &value->bytes, &type) != ERROR_SUCCESS)
        return false;
    value->type = type;
    return true;
}

bool WindowsMachine::replacedValueKept(const RecordItem& item) {
    return isReplacedValueNoted(item);
}

uint32_t WindowsMachine::sharedRaises(const std::string& path) {
    return sharedRaisesNoted(path).count;
}

namespace {

// The steps of one plan share `remover`: the files of a folder are reached
// through the folders its last file was reached through.
bool runStep(const RemovalStep& step, EntryRemover* remover,
             RemovalReport* report) {
    switch (step.action) {
    case RemovalStep::RemoveFile: return deleteFileStep(step, remover, report);
    case RemovalStep::RemoveFolder:
        return removeFolderStep(step, remover, report);
    case RemovalStep::RestoreValue: {
        RegistryKey key;
        // The key is never created again: if it went meanwhile, so did the
        // value to restore.
        if (key.open(recordRootKey(step.root), step.path.c_str(),
                     KEY_SET_VALUE) != ERROR_SUCCESS ||
            setRecordedValue(key, step.name, step.value) != ERROR_SUCCESS) {
            report->kept.push_back({valueLabel(step), KeptItem::NotRemoved});
            return false;
        }
        noteDone(report, "restored ", valueLabel(step));
        return true;
    }
    case RemovalStep::RemoveValue: {
        RegistryKey key;
        if (key.open(recordRootKey(step.root), step.path.c_str(),
                     KEY_SET_VALUE) != ERROR_SUCCESS)
            return true;
        LONG result = key.deleteValue(step.name.c_str());
        if (result == ERROR_FILE_NOT_FOUND) return true;
        if (result != ERROR_SUCCESS) {
            report->kept.push_back({valueLabel(step), KeptItem::NotRemoved});
            return false;
        }
        noteDone(report, "removed ", valueLabel(step));
        return true;
    }
    case RemovalStep::RemoveKey: {
        HKEY root = recordRootKey(step.root);
        RegistryKey key;
        if (key.open(root, step.path.c_str(), KEY_READ) != ERROR_SUCCESS)
            return true;
        DWORD subkeys = 0, values = 0;
        if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys,
                             nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        // Anything else in it (the player's own later settings) is the
        // user's: the key stays.
        if (subkeys != 0 || values != 0) return false;
        key.close();
        if (RegDeleteKeyA(root, step.path.c_str()) != ERROR_SUCCESS)
            return false;
        report->done.push_back(std::string("removed key ") +
                               rootPrefix(step.root) + step.path);
        return true;
    }
    case RemovalStep::LowerSharedCount: return lowerSharedCount(step, report);
    }
    return false;
}

}  // namespace

bool executeStep(const RemovalStep& step, MachineState&,
                 RemovalReport* report) {
    return runStep(step, nullptr, report);
}

namespace {

// A removal of one file waits for the system most of its time (the open,
// the checks, the delete on close), and several wait side by side: the
// plan's files are shared out between a few threads. Each takes one
// stretch of the list with a remover of its own, so that the files of a
// folder stay together and share the folders held on the way to them.
// Measured under Wine: two threads take the removal of 2,600 files from
// ~400 to ~270 ms, three to ~235; more gain nothing.
constexpr size_t MostFileThreads = 3;
// Fewer files than this a thread: starting one costs more than it saves.
constexpr size_t FewestFilesPerThread = 64;

// What executeRemoval marks a file step with before its removal: one to
// remove now, one whose removal waits for finishRemoval.
constexpr int FileToRemove = 1 << 16;
constexpr int DeferredFile = FileToRemove + 1;

struct FileShare {
    const RemovalStep* steps;
    int* results;  // by step
    size_t begin, end;
};

// The files to remove among steps [begin, end).
DWORD WINAPI removeFileShare(void* parameter) {
    const FileShare& share = *static_cast<const FileShare*>(parameter);
    EntryRemover remover;
    for (size_t i = share.begin; i < share.end; ++i)
        if (share.results[i] == FileToRemove)
            share.results[i] = remover.remove(
                share.steps[i].base, share.steps[i].path, EntryKind::File);
    return 0;
}

// Removes the plan's files marked FileToRemove in `results`, each result
// in their place: stretches of the plan of about `files` / threads files
// each.
void removeFiles(const RemovalPlan& plan, size_t files, int* results) {
    size_t threads = files / FewestFilesPerThread;
    if (threads > MostFileThreads) threads = MostFileThreads;
    if (threads < 1) threads = 1;
    const size_t steps = plan.steps.size();
    FileShare shares[MostFileThreads];
    KernelHandle helpers[MostFileThreads];
    for (size_t i = 0; i < threads; ++i) {
        shares[i] = {plan.steps.data(), results, steps * i / threads,
                     steps * (i + 1) / threads};
        if (i > 0)
            helpers[i].reset(CreateThread(nullptr, 0, removeFileShare,
                                          &shares[i], 0, nullptr));
    }
    removeFileShare(&shares[0]);
    for (size_t i = 1; i < threads; ++i) {
        // A thread that could not start: its share is removed here.
        if (!helpers[i]) {
            removeFileShare(&shares[i]);
            continue;
        }
        WaitForSingleObject(helpers[i].get(), INFINITE);
    }
}

}  // namespace

void executeRemoval(const RemovalPlan& plan, MachineState&,
                    const std::vector<std::string>& deferredPaths,
                    RemovalReport* report) {
    report->kept.insert(report->kept.end(), plan.kept.begin(), plan.kept.end());
    std::vector<std::string> deferredIds;
    for (const std::string& path : deferredPaths)
        deferredIds.push_back(foldPath(path));
    // The files first, all of them: the steps they come between (folders,
    // which go only once empty, and values) do not depend on them. The
    // report still tells every step in the plan's order.
    std::vector<int> results(plan.steps.size(), EntryNotRemoved);
    size_t files = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const RemovalStep& step = plan.steps[i];
        if (step.action != RemovalStep::RemoveFile) continue;
        const std::string id = foldPath(step.path);
        results[i] = FileToRemove;
        for (const std::string& path : deferredIds)
            if (path == id) results[i] = DeferredFile;
        files += results[i] == FileToRemove;
    }
    removeFiles(plan, files, results.data());
    EntryRemover remover;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const RemovalStep& step = plan.steps[i];
        if (results[i] == DeferredFile) {
            report->deferred.push_back(step);
        } else if (step.action == RemovalStep::RemoveFile) {
            reportFileRemoval(step, results[i], report);
        } else if (!runStep(step, &remover, report) &&
                   step.action == RemovalStep::RemoveFolder) {
            report->folderRetries.push_back(step);
        }
    }
}

void finishRemoval(MachineState& machine, RemovalReport* report) {
    std::vector<RemovalStep> deferred;
    deferred.swap(report->deferred);
    for (const RemovalStep& step : deferred) executeStep(step, machine, report);
    std::vector<RemovalStep> retries;
    retries.swap(report->folderRetries);
    for (const RemovalStep& step : retries) {
        if (!executeStep(step, machine, report) &&
            machine.pathState(step.path).exists)
            noteDone(report, "kept folder ", step.path, ": not empty");
    }
}

std::string describeKept(const KeptItem& item) {
    const char* why = "";
    switch (item.why) {
    case KeptItem::ExistedBefore:
        why = ": it was there before the installation";
        break;
    case KeptItem::Changed:
    case KeptItem::ValueChanged:
        why = ": changed since the installation";
        break;
    case KeptItem::BehindLink:
        why = ": behind a junction or symbolic link";
        break;
    case KeptItem::NotRemoved: return "could not remove " + item.what;
    case KeptItem::Unprotected:
        why =
            ": what it held before is not kept where only the installation "
            "can write";
        break;
    }
    std::string text = "kept ";
    text += item.what;
    text += why;
    return text;
}
