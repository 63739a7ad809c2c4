/*
 * Walks the three registry roots and one folder, depth first, and collects what it finds in a
 * sorted map, so that two snapshots can be compared with ==. dumpKey and dumpFolder call
 * themselves for subkeys and subfolders and add to the map they are handed; machineSnapshot then
 * puts the root's name in front of the registry items. Keys and folders get entries of their own
 * with empty text, so an empty one left behind still shows. A key that cannot be opened adds
 * nothing.
 */
#include "tests/unit/uninstall/MachineSnapshot.h"

#include <windows.h>

#include "core/RegistryKey.h"
#include "install/InstallRecordFile.h"

namespace {

// Every key and value below a (redirected) root, and every file below a
// folder, as one comparable text per item.
void dumpKey(HKEY root, const std::string& path,
             std::map<std::string, std::string>* out) {
    RegistryKey key;
    if (key.open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS) return;
    (*out)["key " + path] = "";
    for (DWORD i = 0;; ++i) {
        char name[512];
        // RegEnumValueA overwrites length with the length of the name it found, so it is set back
        // to the whole buffer before each call.
        DWORD length = sizeof name;
        if (RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::string bytes;
        DWORD type = 0;
        key.queryBytes(name, &bytes, &type);
        (*out)["value " + path + "|" + name] =
            std::to_string(type) + ":" + bytes;
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The root itself has the empty path; without this case its subkeys would begin with a
        // backslash.
        dumpKey(root, path.empty() ? name : path + "\\" + name, out);
    }
}

void dumpFolder(const std::string& folder,
                std::map<std::string, std::string>* out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)["folder " + path] = "";
            dumpFolder(path, out);
        } else {
            std::string bytes;
            readWholeFile(path, &bytes);
            (*out)["file " + path] = bytes;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

std::map<std::string, std::string> machineSnapshot(const std::string& folder) {
    std::map<std::string, std::string> all;
    const char* const names[] = {"HKCU\\", "HKLM\\", "HKCR\\"};
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                          HKEY_CLASSES_ROOT};
    for (int i = 0; i < 3; ++i) {
        std::map<std::string, std::string> tree;
        dumpKey(roots[i], "", &tree);
        for (auto& item : tree) all[names[i] + item.first] = item.second;
    }
    dumpFolder(folder, &all);
    return all;
}
