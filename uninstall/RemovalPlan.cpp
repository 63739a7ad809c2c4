#include "uninstall/RemovalPlan.h"

#include <cstring>
#include <map>
#include <utility>

#include "package/EntryName.h"
#include "settings/RegistryNames.h"
#include "uninstall/UninstallNames.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// One character as foldPath leaves it.
char foldedChar(char c) {
    return c == '/' ? '\\' : c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// A registry key path: segments separated by single "\", none empty.
bool isPlainKeyPath(const std::string& path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\')
        return false;
    if (path.find("\\\\") != std::string::npos) return false;
    for (unsigned char c : path)
        if (c < 0x20) return false;
    return true;
}

// Where `name` ends in `key` when `key` holds it from `start` on, as
// foldPath compares (in place: the planner asks this of every value);
// npos when it does not.
size_t foldedPrefix(const std::string& key, size_t start, const char* name) {
    size_t i = start;
    for (; *name != '\0'; ++i, ++name)
        if (i >= key.size() || foldedChar(key[i]) != foldedChar(*name))
            return std::string::npos;
    return i;
}

bool keyEquals(const std::string& key, const char* name) {
    return foldedPrefix(key, 0, name) == key.size();
}

bool keyAtOrBelow(const std::string& key, const char* name) {
    const size_t covered = foldedPrefix(key, 0, name);
    return covered == key.size() ||
           (covered < key.size() && foldedChar(key[covered]) == '\\');
}

bool endsWithIgnoreCase(const std::string& text, const char* suffix) {
    const size_t size = std::strlen(suffix);
    return text.size() >= size &&
           foldedPrefix(text, text.size() - size, suffix) == text.size();
}

// Where ".extension" of an associated extension ends in `key`, or npos.
size_t extensionEnd(const std::string& key, const char* extension) {
    return key.empty() || key[0] != '.' ? std::string::npos
                                        : foldedPrefix(key, 1, extension);
}

bool isExtensionKey(const std::string& key) {
    for (const char* extension : AssociatedExtensions)
        if (extensionEnd(key, extension) == key.size()) return true;
    return false;
}

// An associated extension's "OpenWithProgids".
bool isOpenWithKey(const std::string& key) {
    for (const char* extension : AssociatedExtensions) {
        const size_t end = extensionEnd(key, extension);
        if (end < key.size() && foldedChar(key[end]) == '\\' &&
            foldedPrefix(key, end + 1, RegKeyOpenWithProgIds) == key.size())
            return true;
    }
    return false;
}

bool isPlayerProgIdName(const std::string& name) {
    return keyEquals(name, ProgIdFile) || keyEquals(name, ProgIdPlayList);
}

bool isProgIdKey(const std::string& key) {
    return keyAtOrBelow(key, ProgIdFile) || keyAtOrBelow(key, ProgIdPlayList);
}

// The keys and values the installation writes; nothing else is touched.
const char* valueScopeFault(const RecordItem& item) {
    const std::string& key = item.path;
    switch (item.root) {
    case RecordRoot::CurrentUser:
        if (keyAtOrBelow(key, RegKeyProduct)) return nullptr;
        if (keyEquals(key, RegKeyRun) &&
            foldPath(item.name) == foldPath(RegValueQuickStart))
            return nullptr;
        break;
    case RecordRoot::LocalMachine:
        if (keyAtOrBelow(key, RegKeyUninstall) ||
            keyAtOrBelow(key, RegKeyMediaClient))
            return nullptr;
        if (keyEquals(key, RegKeyRegisteredApplications) &&
            foldPath(item.name) == foldPath(RegisteredApplicationName))
            return nullptr;
        break;
    case RecordRoot::ClassesRoot:
        if (isProgIdKey(key)) return nullptr;
        if (isOpenWithKey(key) && isPlayerProgIdName(item.name)) return nullptr;
        if (isExtensionKey(key) &&
            (item.name.empty() ||
             foldPath(item.name) == foldPath(RegValueOldHandler)))
            return nullptr;
        if ((keyEquals(key, RegKeyAudioCdPlayCommand) ||
             keyEquals(key, RegKeyAudioCdPlayOldCommand)) &&
            item.name.empty())
            return nullptr;
        break;
    }
    return "a registry value the installation does not write";
}

const char* keyScopeFault(const RecordItem& item) {
    const std::string& key = item.path;
    switch (item.root) {
    case RecordRoot::CurrentUser:
        if (keyEquals(key, RegKeyVendor) || keyAtOrBelow(key, RegKeyProduct) ||
            keyEquals(key, RegKeyRun))
            return nullptr;
        break;
    case RecordRoot::LocalMachine:
        if (keyEquals(key, RegKeyUninstallList) ||
            keyAtOrBelow(key, RegKeyUninstall) ||
            keyEquals(key, RegKeyRegisteredApplications) ||
            keyEquals(key, RegKeyClients) ||
            keyEquals(key, RegKeyMediaClients) ||
            keyAtOrBelow(key, RegKeyMediaClient))
            return nullptr;
        break;
    case RecordRoot::ClassesRoot:
        if (isProgIdKey(key) || isExtensionKey(key) || isOpenWithKey(key) ||
            keyEquals(key, RegKeyAudioCdShell) ||
            keyEquals(key, RegKeyAudioCdPlay) ||
            keyEquals(key, RegKeyAudioCdPlayCommand) ||
            keyEquals(key, RegKeyAudioCdPlayOldCommand))
            return nullptr;
        break;
    }
    return "a registry key the installation does not create";
}

bool samePath(const std::string& a, const std::string& b) {
    return foldPath(withoutTrailingSeparator(a)) ==
           foldPath(withoutTrailingSeparator(b));
}

// The link folder the link lies directly in, or empty.
std::string linkFolderOf(const std::string& path, const RemovalScope& scope) {
    for (const std::string& folder : scope.linkFolders) {
        if (folder.empty()) continue;
        std::string rest;
        if (isPlainPathBelow(path, folder, &rest) &&
            rest.find('\\') == std::string::npos)
            return folder;
    }
    return std::string();
}

// The folder of the scope a file, link or folder item lies in.
// Only for an item in scope (scopeFault): a file lies below the
// installation folder.
std::string baseOf(const RecordItem& item, const RemovalScope& scope) {
    if (item.kind == RecordItem::Link) return linkFolderOf(item.path, scope);
    if (item.kind == RecordItem::File) return scope.installDir;
    if (isPlainPathBelow(item.path, scope.installDir, nullptr))
        return scope.installDir;
    if (item.kind == RecordItem::Folder && !scope.startMenu.empty() &&
        isPlainPathBelow(item.path, scope.startMenu, nullptr))
        return scope.startMenu;
    return std::string();
}

std::string valueName(const RecordItem& item) {
    return valueLabel(item.root, item.path, item.name);
}

std::string valueId(const RecordItem& item) {
    return std::to_string(int(item.root)) + "|" + foldPath(item.path) + "|" +
           foldPath(item.name);
}

// The values as the plan leaves them, so that an older item of the same
// value is judged against what the newer one restored.
class ValueTracker {
public:
    explicit ValueTracker(MachineState& machine) : machine_(machine) {}

    bool current(const RecordItem& item, RecordValue* value) {
        auto found = planned_.find(valueId(item));
        if (found != planned_.end()) {
            if (!found->second.first) return false;
            *value = found->second.second;
            return true;
        }
        return machine_.readValue(item.root, item.path, item.name, value);
    }
    void plan(const RecordItem& item, bool exists, const RecordValue& value) {
        planned_[valueId(item)] = std::make_pair(exists, value);
    }

private:
    MachineState& machine_;
    std::map<std::string, std::pair<bool, RecordValue>> planned_;
};

// The machine as the plan sees it, each path asked once: the folders above
// thousands of files are checked for links once, not once per file. The
// plan is a snapshot anyway; the executor checks every entry again when it
// opens it.
class RememberedPaths : public MachineState {
public:
    explicit RememberedPaths(MachineState& machine) : machine_(machine) {}

    PathState pathState(const std::string& path) override {
        std::string id = foldPath(withoutTrailingSeparator(path));
        auto found = known_.find(id);
        if (found != known_.end()) return found->second;
        PathState state = machine_.pathState(path);
        known_.emplace(std::move(id), state);
        return state;
    }
    bool readValue(RecordRoot root, const std::string& key,
                   const std::string& name, RecordValue* value) override {
        return machine_.readValue(root, key, name, value);
    }
    bool replacedValueKept(const RecordItem& item) override {
        return machine_.replacedValueKept(item);
    }
    uint32_t sharedRaises(const std::string& path) override {
        return machine_.sharedRaises(path);
    }

private:
    MachineState& machine_;
    std::map<std::string, PathState> known_;
};

// Whether a link lies on the way to an item in scope, as
// crossesReparsePoint tells, the folders on the way asked once for all the
// entries of a folder rather than once for each.
class LinkCheck {
public:
    explicit LinkCheck(MachineState& machine) : machine_(machine) {}

    bool crosses(const std::string& base, const std::string& path) {
        const size_t slash = path.find_last_of("\\/");
        const std::string folder =
            slash == std::string::npos ? std::string() : path.substr(0, slash);
        const std::string folded = foldPath(folder);
        // An entry of the base itself (a drive's root too): its one level
        // is all there is.
        std::string id = foldPath(base);
        while (!id.empty() && id.back() == '\\') id.pop_back();
        if (folded == id) return crossesReparsePoint(machine_, base, path);
        id += "|" + folded;
        auto found = folders_.find(id);
        if (found == folders_.end())
            found =
                folders_
                    .emplace(
                        id, crossesReparsePoint(machine_, base, folder) ? 1 : 0)
                    .first;
        if (found->second != 0) return true;
        // The entry's own name is plain: the item is in scope.
        const PathState state = machine_.pathState(path);
        return state.exists && state.reparsePoint;
    }

private:
    MachineState& machine_;
    // 1 where a link lies on the way (the planner's other maps' type: one
    // copy of the map's code in the size-bound uninstaller).
    std::map<std::string, size_t> folders_;
};

// REG_SZ data as its text, up to a stored NUL.
bool textOf(const RecordValue& value, std::string* text) {
    constexpr uint32_t TypeString = 1;
    if (value.type != TypeString) return false;
    *text = value.bytes.substr(0, value.bytes.find('\0'));
    return true;
}

// Values other programs write too, and the value beside each where the
// installation keeps aside what it replaced: an extension's default value
// ("Lyrenta_Old") and the audio CD play command ("oldcommand").
enum class SharedPlace { None, Extension, AudioCdCommand };

SharedPlace sharedPlaceOf(const RecordItem& item) {
    if (item.root != RecordRoot::ClassesRoot || !item.name.empty())
        return SharedPlace::None;
    if (isExtensionKey(item.path)) return SharedPlace::Extension;
    if (keyEquals(item.path, RegKeyAudioCdPlayCommand))
        return SharedPlace::AudioCdCommand;
    return SharedPlace::None;
}

// Whether the data is the player's: one of its ProgIDs, or a play command
// that starts it.
bool isPlayersData(SharedPlace place, const RecordValue& value) {
    std::string text;
    if (!textOf(value, &text)) return false;
    if (place == SharedPlace::AudioCdCommand)
        return foldPath(text).find(PlayerExecutableLower) != std::string::npos;
    return isPlayerProgIdName(text) || foldPath(text) == foldPath(ProgIdSkin);
}

// The value beside it that keeps the handler it replaced.
RecordItem keptAsideOf(SharedPlace place, const RecordItem& item) {
    RecordItem aside = item;
    if (place == SharedPlace::Extension) {
        aside.name = RegValueOldHandler;
    } else {
        aside.path = RegKeyAudioCdPlayOldCommand;
    }
    return aside;
}

void planValue(const RecordItem& item, bool oldest, MachineState& machine,
               ValueTracker& values, RemovalPlan* plan) {
    RemovalStep step;
    step.path = item.path;
    step.root = item.root;
    step.name = item.name;
    RecordValue now;
    if (!values.current(item, &now)) return;  // gone already
    const SharedPlace place = sharedPlaceOf(item);
    // Another program's handler now, whatever a line claims we wrote.
    if (now != item.written ||
        (place != SharedPlace::None && !isPlayersData(place, now))) {
        plan->kept.push_back({valueName(item), KeptItem::ValueChanged});
        return;
    }
    // It held the player's own data before (written again unchanged).
    const bool ours =
        item.existedBefore &&
        (item.previous == item.written ||
         (place != SharedPlace::None && isPlayersData(place, item.previous)));
    if (ours && !oldest) {
        // An older item tells what was there before the player.
        values.plan(item, true, item.previous);
        return;
    }
    // Here the record cannot tell what was there before the player: the
    // oldest item found the player's data (an earlier installation whose
    // record went with its folder), or what it replaced is not kept where
    // only the installation can write.
    if (ours || (item.existedBefore && !machine.replacedValueKept(item))) {
        RecordValue old;
        const RecordItem aside = keptAsideOf(place, item);
        std::string text;
        if (place != SharedPlace::None && values.current(aside, &old) &&
            textOf(old, &text) && !isPlayersData(place, old)) {
            // The handler the registry itself kept aside in the same key.
            step.action = RemovalStep::RestoreValue;
            step.value = old;
            values.plan(item, true, old);
            plan->steps.push_back(step);
            RemovalStep drop;
            drop.action = RemovalStep::RemoveValue;
            drop.root = aside.root;
            drop.path = aside.path;
            drop.name = aside.name;
            values.plan(aside, false, RecordValue());
            plan->steps.push_back(drop);
            return;
        }
        if (!ours) {
            // Never data from a file others may write: the value stays.
            plan->kept.push_back({valueName(item), KeptItem::Unprotected});
            return;
        }
    }
    if (item.existedBefore && !ours) {
        step.action = RemovalStep::RestoreValue;
        step.value = item.previous;
        values.plan(item, true, item.previous);
    } else {
        step.action = RemovalStep::RemoveValue;
        values.plan(item, false, RecordValue());
    }
    plan->steps.push_back(step);
}

}  // namespace

std::string withoutTrailingSeparator(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 3 && isSeparator(trimmed.back()))
        trimmed.pop_back();
    return trimmed;
}

std::string foldPath(const std::string& path) {
    std::string folded = entryname::foldCase(path);
    for (char& c : folded)
        if (c == '/') c = '\\';
    return folded;
}

bool isPlainPathBelow(const std::string& path, const std::string& base,
                      std::string* rest) {
    std::string top = withoutTrailingSeparator(base);
    if (top.empty() || path.size() <= top.size() + 1) return false;
    // As foldPath compares, in place: the planner asks this of every item.
    for (size_t i = 0; i < top.size(); ++i)
        if (foldedChar(path[i]) != foldedChar(top[i])) return false;
    size_t start = top.size();
    if (!isSeparator(top.back())) {
        if (!isSeparator(path[start])) return false;
        ++start;
    }
    // The shared entry-name rules, over the part below the base: no empty,
    // "." or ".." segment, no drive or stream colon, no device name.
    std::string name(1, '/');
    name.append(path, start, std::string::npos);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (entryname::pathFault(name) != nullptr) return false;
    if (rest != nullptr) {
        rest->assign(name, 1, std::string::npos);
        for (char& c : *rest)
            if (c == '/') c = '\\';
    }
    return true;
}

bool crossesReparsePoint(MachineState& machine, const std::string& base,
                         const std::string& path) {
    std::string rest;
    if (!isPlainPathBelow(path, base, &rest)) return true;
    std::string walk = withoutTrailingSeparator(base);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        // A drive's root keeps its own "\".
        if (walk.back() != '\\') walk += '\\';
        walk.append(rest, start, end - start);
        PathState state = machine.pathState(walk);
        if (!state.exists) return false;  // nothing further down exists
        if (state.reparsePoint) return true;
        start = end + 1;
    }
    return false;
}

const char* scopeFault(const RecordItem& item, const RemovalScope& scope) {
    switch (item.kind) {
    case RecordItem::Begin:
        if (samePath(item.path, scope.installDir)) return nullptr;
        return "an installation into another folder";
    case RecordItem::File:
        if (isPlainPathBelow(item.path, scope.installDir, nullptr))
            return nullptr;
        return "a file outside the installation folder";
    case RecordItem::Link:
        if ((endsWithIgnoreCase(item.path, LinkSuffix) ||
             endsWithIgnoreCase(item.path, InternetShortcutSuffix)) &&
            !linkFolderOf(item.path, scope).empty())
            return nullptr;
        return "a link outside the link folders";
    case RecordItem::Folder:
        if (isPlainPathBelow(item.path, scope.installDir, nullptr))
            return nullptr;
        // The program group, or a parent of it that was made for it.
        if (!scope.programGroup.empty() && !scope.startMenu.empty() &&
            isPlainPathBelow(item.path, scope.startMenu, nullptr) &&
            (samePath(item.path, scope.programGroup) ||
             isPlainPathBelow(scope.programGroup, item.path, nullptr)))
            return nullptr;
        return "a folder outside the installation and link folders";
    case RecordItem::Key:
        if (!isPlainKeyPath(item.path)) return "a malformed registry key";
        return keyScopeFault(item);
    case RecordItem::Value:
    case RecordItem::Secret:
        if (!isPlainKeyPath(item.path)) return "a malformed registry key";
        return valueScopeFault(item);
    case RecordItem::SharedLibrary:
        for (const std::string& library : scope.sharedLibraries)
            if (samePath(item.path, library)) return nullptr;
        return "a shared library the installation does not count";
    }
    return "an unknown item";
}

int planRemoval(const std::vector<RecordItem>& items, const RemovalScope& scope,
                MachineState& actual, RemovalPlan* plan, std::string* fault) {
    RememberedPaths machine(actual);
    plan->steps.clear();
    plan->kept.clear();
    for (const RecordItem& item : items) {
        const char* why = scopeFault(item, scope);
        if (why != nullptr) {
            if (fault != nullptr) {
                *fault = std::string(why) + ": " +
                         (item.kind == RecordItem::Key ||
                                  item.kind == RecordItem::Value ||
                                  item.kind == RecordItem::Secret
                              ? valueName(item)
                              : item.path);
            }
            return PlanOutOfScope;
        }
    }

    // Files and links by path: the oldest item tells whether the file was
    // there before the first installation, the newest what was written
    // last. Their one step goes where the newest item stands.
    std::map<std::string, size_t> oldest;
    std::map<std::string, size_t> newest;
    std::map<std::string, size_t> newestShared;
    std::map<std::string, size_t> oldestSecret;
    std::map<std::string, size_t> oldestValue;
    for (size_t i = 0; i < items.size(); ++i) {
        const RecordItem& item = items[i];
        std::string id = foldPath(item.path);
        if (item.kind == RecordItem::File || item.kind == RecordItem::Link) {
            if (oldest.find(id) == oldest.end()) oldest[id] = i;
            newest[id] = i;
        } else if (item.kind == RecordItem::SharedLibrary) {
            newestShared[id] = i;
        } else if (item.kind == RecordItem::Secret) {
            id = valueId(item);
            if (oldestSecret.find(id) == oldestSecret.end())
                oldestSecret[id] = i;
        } else if (item.kind == RecordItem::Value) {
            id = valueId(item);
            if (oldestValue.find(id) == oldestValue.end()) oldestValue[id] = i;
        }
    }

    ValueTracker values(machine);
    LinkCheck links(machine);
    for (size_t i = items.size(); i-- > 0;) {
        const RecordItem& item = items[i];
        RemovalStep step;
        step.path = item.path;
        step.root = item.root;
        step.name = item.name;
        switch (item.kind) {
        case RecordItem::Begin: break;
        case RecordItem::File:
        case RecordItem::Link: {
            std::string id = foldPath(item.path);
            if (newest[id] != i) break;
            if (items[oldest[id]].existedBefore) {
                plan->kept.push_back({item.path, KeptItem::ExistedBefore});
                break;
            }
            step.base = baseOf(item, scope);
            if (links.crosses(step.base, item.path)) {
                plan->kept.push_back({item.path, KeptItem::BehindLink});
                break;
            }
            PathState now = machine.pathState(item.path);
            if (!now.exists) break;
            if (now.directory || now.size != item.size ||
                now.time != item.time) {
                plan->kept.push_back({item.path, KeptItem::Changed});
                break;
            }
            step.action = RemovalStep::RemoveFile;
            plan->steps.push_back(step);
            break;
        }
        case RecordItem::Folder: {
            step.base = baseOf(item, scope);
            if (links.crosses(step.base, item.path)) {
                plan->kept.push_back({item.path, KeptItem::BehindLink});
                break;
            }
            step.action = RemovalStep::RemoveFolder;
            plan->steps.push_back(step);
            break;
        }
        case RecordItem::Key:
            step.action = RemovalStep::RemoveKey;
            plan->steps.push_back(step);
            break;
        case RecordItem::Value:
            planValue(item, oldestValue[valueId(item)] == i, machine, values,
                      plan);
            break;
        case RecordItem::Secret: {
            // Its data was never kept: the value goes when the first
            // installation created it, and is the user's otherwise.
            if (oldestSecret[valueId(item)] != i || items[i].existedBefore)
                break;
            RecordValue now;
            if (!values.current(item, &now)) break;
            step.action = RemovalStep::RemoveValue;
            values.plan(item, false, RecordValue());
            plan->steps.push_back(step);
            break;
        }
        case RecordItem::SharedLibrary:
            // The count is lowered as often as the install note shows our
            // raises, once for all the record's lines: extra lines, or an
            // earlier installation's lines lost with its folder, change
            // nothing.
            if (newestShared[foldPath(item.path)] != i ||
                machine.sharedRaises(item.path) == 0)
                break;
            step.action = RemovalStep::LowerSharedCount;
            plan->steps.push_back(step);
            break;
        }
    }
    return PlanReady;
}

const char* rootPrefix(RecordRoot root) {
    switch (root) {
    case RecordRoot::CurrentUser: return "HKCU\\";
    case RecordRoot::LocalMachine: return "HKLM\\";
    case RecordRoot::ClassesRoot: return "HKCR\\";
    }
    return "";
}

std::string valueLabel(RecordRoot root, const std::string& path,
                       const std::string& name) {
    std::string label = rootPrefix(root);
    label += path;
    if (name.empty()) {
        label += " (default)";
    } else {
        label += ' ';
        label += name;
    }
    return label;
}
