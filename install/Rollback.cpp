#include "install/Rollback.h"

#include <windows.h>

#include "core/RegistryKey.h"
#include "install/FileHelpers.h"
#include "install/InstallLog.h"
#include "install/InstallRecordFile.h"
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
        return key.setValue(name, item.previous.type,
                            item.previous.bytes.data(),
                            DWORD(item.previous.bytes.size())) == ERROR_SUCCESS;
    if (item.existedBefore) return false;  // a secret replaced stays
    return key.deleteValue(name) == ERROR_SUCCESS;
}

bool lowerSharedCount(const RecordItem& item) {
    RegistryKey shared;
    if (shared.open(HKEY_LOCAL_MACHINE, RegKeySharedDlls,
                    KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    if (!readSharedDllCount(shared, item.path.c_str(), &count) || count == 0)
        return false;
    if (count == 1 && !item.existedBefore)
        return shared.deleteValue(item.path.c_str()) == ERROR_SUCCESS;
    return shared.setDword(item.path.c_str(), count - 1) == ERROR_SUCCESS;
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
    case RecordItem::SharedLibrary: return lowerSharedCount(item);
    }
    return false;
}

}  // namespace

void rollBackRun(InstallRecordFile* record, TargetFiles* files) {
    if (record == nullptr) return;
    const std::vector<RecordItem> items = record->itemsThisRun();
    for (size_t i = items.size(); i-- > 0;) {
        if (undo(items[i], files))
            logInstallStep(record->log(),
                           "undone: " + describeRecordItem(items[i]));
    }
    record->forgetThisRun();
}
