#pragma once

#include <map>
#include <string>
#include <vector>

#include "install/InstallRecord.h"

class InstallRecordFile;

// Records what a step changes in the registry without the step knowing of
// the record: the keys are looked at before the step, and afterwards every
// key that is new and every value that is new or changed (with the value
// it replaced) goes to the record. The steps that write through the
// settings library (the player's preferences, the connection settings)
// are recorded this way, and so is every registry stage, one stage at a
// time.
class RegistryChangeRecorder {
public:
    enum Watch {
        KeyOnly,  // whether the key itself is created
        Key,      // the key and its values
        Tree,     // the key, its values and every subkey with theirs
    };

    // record may be null or closed: nothing is looked at then.
    explicit RegistryChangeRecorder(InstallRecordFile* record);

    // Takes the state of root\path now. `onlyValue` (may be null) limits
    // the values of a Key watch to that one name.
    void watch(RecordRoot root, const std::string& path, Watch what,
               const char* onlyValue = nullptr);
    // Appends what changed since each watch, watches in order, new keys
    // parents first.
    void commit();

private:
    struct Watched {
        RecordRoot root;
        std::string path;
        Watch what;
        std::string onlyValue;
        bool limited = false;
        std::vector<std::string> keys;  // existing keys, parents first
        std::map<std::string, RecordValue> values;  // key|name -> value
    };
    void snapshot(Watched* watched) const;

    InstallRecordFile* record_;
    std::vector<Watched> watched_;
};

// The same for link files in a folder: those new or rewritten since the
// folder was looked at are recorded as links.
class FolderChangeRecorder {
public:
    FolderChangeRecorder(InstallRecordFile* record, const std::string& folder);
    void commit();

private:
    InstallRecordFile* record_;
    std::string folder_;
    std::map<std::string, std::pair<uint64_t, uint64_t>> files_;
};
