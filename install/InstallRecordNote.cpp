/*
 * Stores the data that replaced registry values held, and one DWORD per shared library packing a
 * raise count with a "count was created" flag, as values of a single key. Each function opens that
 * key for itself, so nothing is held between calls. Noting something creates the key where needed,
 * while lookups and clearing an entry only open it, so a missing key reads as nothing noted.
 */
#include "install/InstallRecordNote.h"

#include "core/RegistryKey.h"
#include "install/RegistryNames.h"

namespace {

// The low bits count the raises; this bit says the count was created.
constexpr DWORD CreatedBit = 0x80000000u;

// `*created` is set to true but never reset, so one flag passed through a run's calls still tells
// at the end that the run made the key.
LONG openNote(RegistryKey* key, bool create, bool* created) {
    if (!create)
        return key->open(HKEY_LOCAL_MACHINE, RegKeyInstallNote,
                         KEY_QUERY_VALUE | KEY_SET_VALUE);
    DWORD disposition = 0;
    LONG result = key->create(HKEY_LOCAL_MACHINE, RegKeyInstallNote,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, &disposition);
    if (result == ERROR_SUCCESS && created != nullptr &&
        disposition == REG_CREATED_NEW_KEY)
        *created = true;
    return result;
}

}  // namespace

bool noteReplacedValue(const RecordItem& item, bool* created) {
    RegistryKey note;
    if (openNote(&note, true, created) != ERROR_SUCCESS) return false;
    const std::string data = noteValueData(item.previous);
    return note.setValue(noteValueName(item).c_str(), REG_BINARY, data.data(),
                         DWORD(data.size())) == ERROR_SUCCESS;
}

bool isReplacedValueNoted(const RecordItem& item) {
    RegistryKey note;
    if (openNote(&note, false, nullptr) != ERROR_SUCCESS) return false;
    std::string data;
    DWORD type = REG_NONE;
    return note.queryBytes(noteValueName(item).c_str(), &data, &type) ==
               ERROR_SUCCESS &&
           type == REG_BINARY && data == noteValueData(item.previous);
}

SharedRaises sharedRaisesNoted(const std::string& path) {
    SharedRaises raises;
    RegistryKey note;
    if (openNote(&note, false, nullptr) != ERROR_SUCCESS) return raises;
    DWORD value = 0, size = sizeof value, type = REG_NONE;
    // A value of another type or size counts as no raises.
    if (note.queryValue(noteSharedName(path).c_str(), &value, &size, &type) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return raises;
    raises.count = value & ~CreatedBit;
    raises.created = (value & CreatedBit) != 0;
    return raises;
}

bool setSharedRaisesNoted(const std::string& path, const SharedRaises& raises) {
    RegistryKey note;
    // Clearing must not create the key; without a key there is no entry to remove.
    if (openNote(&note, raises.count > 0, nullptr) != ERROR_SUCCESS)
        return raises.count == 0;
    const std::string name = noteSharedName(path);
    if (raises.count == 0) {
        LONG result = note.deleteValue(name.c_str());
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    DWORD value =
        (raises.count & ~CreatedBit) | (raises.created ? CreatedBit : 0);
    return note.setDword(name.c_str(), value) == ERROR_SUCCESS;
}

void noteSharedRaise(const std::string& path, bool existedBefore,
                     bool* created) {
    SharedRaises raises = sharedRaisesNoted(path);
    if (existedBefore) {
        ++raises.count;
    } else {
        // The count was not there: whatever raises we noted went with it.
        raises.count = 1;
        // Later raises keep this flag because they start from the stored value: 0x80000001 after
        // this one, 0x80000002 after the next.
        raises.created = true;
    }
    RegistryKey note;
    // Opened here first because setSharedRaisesNoted passes no `created`, and a key it made would
    // go unreported.
    if (openNote(&note, true, created) != ERROR_SUCCESS) return;
    setSharedRaisesNoted(path, raises);
}

void removeInstallNote() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RegKeyInstallNote);
}
