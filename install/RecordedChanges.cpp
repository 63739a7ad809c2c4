/*
 * Finds what an installation step changed in the registry or in a folder by comparing two looks at
 * it, and appends the differences to the install record. The first look comes before the step
 * (watch for registry keys, the constructor for a folder); commit, called after the step, takes
 * the second. Only what the second look finds is compared, so a deletion leaves no item. Without
 * an open record neither recorder looks at anything.
 */
#include "install/RecordedChanges.h"

#include <windows.h>

#include <algorithm>

#include "core/RegistryKey.h"
#include "install/InstallRecordFile.h"

namespace {

// Commit splits this at the first bar, so "Software\X|a|b" comes back as key "Software\X" and name
// "a|b".
std::string valueId(const std::string& key, const std::string& name) {
    return key + '|' + name;
}

size_t depth(const std::string& path) {
    return size_t(std::count(path.begin(), path.end(), '\\'));
}

// Every subkey below `path` (not itself), parents before children.
void listSubkeys(HKEY root, const std::string& path,
                 std::vector<std::string>* keys) {
    RegistryKey key;
    if (key.open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS) return;
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // The call replaces length with that of the name it found, so it is reset each round;
        // otherwise a longer name after a short one would end the loop early.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.push_back(path + "\\" + name);
    }
    for (const std::string& child : children) {
        keys->push_back(child);
        listSubkeys(root, child, keys);
    }
}

// With `only` set nothing is enumerated; a name that does not exist fails its query and is left
// out, which commit takes as absent.
void readValues(HKEY root, const std::string& path, const std::string* only,
                std::map<std::string, RecordValue>* values) {
    RegistryKey key;
    if (key.open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS) return;
    std::vector<std::string> names;
    if (only != nullptr) {
        names.push_back(*only);
    } else {
        for (DWORD i = 0;; ++i) {
            char name[16384];
            DWORD length = sizeof name;
            if (RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr,
                              nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        RecordValue value;
        DWORD type = REG_NONE;
        if (key.queryBytes(name.c_str(), &value.bytes, &type) != ERROR_SUCCESS)
            continue;
        value.type = type;
        (*values)[valueId(path, name)] = value;
    }
}

}  // namespace

// A closed record becomes null here, once: watch then stores nothing, so commit has an empty list
// and never reaches record_.
RegistryChangeRecorder::RegistryChangeRecorder(InstallRecordFile* record)
    : record_(record != nullptr && record->isOpen() ? record : nullptr) {}

void RegistryChangeRecorder::snapshot(Watched* watched) const {
    HKEY root = recordRootKey(watched->root);
    watched->keys.clear();
    watched->values.clear();
    RegistryKey key;
    // A missing key is no error. Both lists stay empty, so if the step creates the key, commit
    // finds it and its values new.
    if (key.open(root, watched->path.c_str(), KEY_READ) != ERROR_SUCCESS)
        return;
    key.close();
    watched->keys.push_back(watched->path);
    if (watched->what == Tree) listSubkeys(root, watched->path, &watched->keys);
    if (watched->what == KeyOnly) return;
    for (const std::string& path : watched->keys)
        readValues(root, path, watched->limited ? &watched->onlyValue : nullptr,
                   &watched->values);
}

void RegistryChangeRecorder::watch(RecordRoot root, const std::string& path,
                                   Watch what, const char* onlyValue) {
    if (record_ == nullptr) return;
    Watched watched;
    watched.root = root;
    watched.path = path;
    watched.what = what;
    watched.limited = onlyValue != nullptr;
    if (onlyValue != nullptr) watched.onlyValue = onlyValue;
    snapshot(&watched);
    watched_.push_back(watched);
}

void RegistryChangeRecorder::commit() {
    for (const Watched& before : watched_) {
        Watched after = before;
        snapshot(&after);
        std::vector<std::string> created;
        for (const std::string& key : after.keys)
            if (std::find(before.keys.begin(), before.keys.end(), key) ==
                before.keys.end())
                created.push_back(key);
        // A rollback undoes items from last to first, and RegDeleteKeyA refuses a key that still
        // has subkeys. With "A\B" (depth 1) recorded before "A\B\C" (depth 2), the child is
        // deleted first.
        std::stable_sort(created.begin(), created.end(),
                         [](const std::string& a, const std::string& b) {
                             return depth(a) < depth(b);
                         });
        for (const std::string& key : created)
            record_->append(RecordItem::key(before.root, key));
        for (const auto& value : after.values) {
            auto old = before.values.find(value.first);
            if (old != before.values.end() && old->second == value.second)
                continue;
            size_t bar = value.first.find('|');
            record_->append(RecordItem::value(
                before.root, value.first.substr(0, bar),
                value.first.substr(bar + 1), value.second,
                old != before.values.end() ? &old->second : nullptr));
        }
    }
    watched_.clear();
}

FolderChangeRecorder::FolderChangeRecorder(InstallRecordFile* record,
                                           const std::string& folder)
    : record_(record != nullptr && record->isOpen() ? record : nullptr),
      folder_(folder) {
    if (record_ == nullptr) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    // A folder that cannot be listed yet leaves files_ empty, so the files commit finds there
    // later count as new.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        uint64_t size = 0, time = 0;
        std::string path = folder_ + "\\" + found.cFileName;
        if (fileStamp(path, &size, &time))
            files_[found.cFileName] = std::make_pair(size, time);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Meant for one call per recorder: files_ keeps the first look, so a second call would append the
// same links again.
void FolderChangeRecorder::commit() {
    if (record_ == nullptr) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string path = folder_ + "\\" + found.cFileName;
        uint64_t size = 0, time = 0;
        if (!fileStamp(path, &size, &time)) continue;
        // A difference in size or time is enough: 900 bytes at time 5000, then 900 at 6000, is
        // recorded as a link that existed before, which a rollback does not delete.
        auto old = files_.find(found.cFileName);
        if (old != files_.end() && old->second == std::make_pair(size, time))
            continue;
        record_->append(
            RecordItem::link(path, old != files_.end(), size, time));
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
