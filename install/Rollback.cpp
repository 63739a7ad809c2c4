#include "install/Rollback.h"

#include <windows.h>

#include "core/RegistryKey.h"
#include "install/FileHelpers.h"
#include "install/InstallLog.h"
#include "install/InstallRecordFile.h"
#include "install/InstallRecordNote.h"
#include "install/RegistryNames.h"
#include "install/TargetFiles.h"

namespace {

bool undoValue(const RecordItem& item) {
    RegistryKey key;
    if (key.open(recordRootKey(item.root), item.path.c_str(), KEY_SET_VALUE) !=
        ERROR_SUCCESS)
        return false;
    const char* name = item.name.empty() ? nullptr : item.name.c_str();
    if (item.kind == RecordItem::Value && item.existedBefore)
        return setRecordedValue(key, item.name, item.previous) == ERROR_SUCCESS;
    if (item.existedBefore) return false;  // a secret replaced stays
    return key.deleteValue(name) == ERROR_SUCCESS;
}

bool undo(const RecordItem& item, TargetFiles* files) {
    switch (item.kind) {
    case RecordItem::Begin: return false;
    case RecordItem::File:
        if (files != nullptr) return files->putBack(item.path);
        return !item.existedBefore && DeleteFileA(item.path.c_str());
    case RecordItem::Link:
        return !item.existedBefore && DeleteFileA(item.path.c_str());
    case RecordItem::Folder: return RemoveDirectoryA(item.path.c_str()) != 0;
    case RecordItem::Key:
        return RegDeleteKeyA(recordRootKey(item.root), item.path.c_str()) ==
               ERROR_SUCCESS;
    case RecordItem::Value:
    case RecordItem::Secret: return undoValue(item);
    case RecordItem::SharedLibrary:
        return lowerOwnSharedRaise(item.path, nullptr) >= SharedLowered;
    }
    return false;
}

}  // namespace

SharedLowering lowerOwnSharedRaise(const std::string& path, DWORD* left) {
    SharedRaises raises = sharedRaisesNoted(path);
    if (raises.count == 0) return SharedNoRaiseLeft;
    RegistryKey shared;
    DWORD count = 0;
    if (shared.open(HKEY_LOCAL_MACHINE, RegKeySharedDlls,
                    KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS ||
        !readSharedDllCount(shared, path.c_str(), &count) || count == 0)
        return SharedLoweringFailed;
    // The note first: a run stopped between the two writes leaves the count
    // one too high, never lowered twice.
    --raises.count;
    if (!setSharedRaisesNoted(path, raises)) return SharedLoweringFailed;
    --count;
    if (left != nullptr) *left = count;
    if (count == 0 && raises.created)
        return shared.deleteValue(path.c_str()) == ERROR_SUCCESS
                   ? SharedCountRemoved
                   : SharedLoweringFailed;
    return shared.setDword(path.c_str(), count) == ERROR_SUCCESS
               ? SharedLowered
               : SharedLoweringFailed;
}

void rollBackRun(InstallRecordFile* record, TargetFiles* files) {
    if (record == nullptr) return;
    // Undoing writes nothing through the record, so its list stays as it is
    // until forgetThisRun below.
    const std::vector<RecordItem>& items = record->itemsThisRun();
    // A link this run wrote over one of an earlier run stays as this run
    // left it (the earlier bytes were not kept): the record goes on naming
    // it as it is now, or the uninstaller would find it changed and keep it.
    std::vector<RecordItem> linksLeft;
    for (size_t i = items.size(); i-- > 0;) {
        const RecordItem& item = items[i];
        if (undo(item, files)) {
            std::string line = "undone: ";
            line += describeRecordItem(item);
            logInstallStep(record->log(), line);
            continue;
        }
        uint64_t size = 0, time = 0;
        bool named = false;
        for (const RecordItem& left : linksLeft)
            named = named || left.path == item.path;
        if (item.kind == RecordItem::Link && item.existedBefore && !named &&
            fileStamp(item.path, &size, &time))
            linksLeft.push_back(RecordItem::link(item.path, true, size, time));
    }
    record->forgetThisRun(linksLeft);
}
