/*
 * Finds the temporary folder and makes freshly named folders, trying drawn names until
 * CreateDirectoryA creates one. Both functions answer an empty string on failure, and
 * makeNewFolder accepts an empty parent, so the results can be chained.
 */
#include "core/NewFolder.h"

#include <windows.h>

#include <cstdio>

#include "core/PathJoin.h"
#include "core/RandomNumbers.h"

namespace {

// A few tries are plenty for a million names; more only helps someone who
// planted folders under the names to come.
constexpr int NameAttempts = 16;
constexpr unsigned NameMask = 0xFFFFF;

}  // namespace

std::string systemTemporaryFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof path, path);
    // When the buffer is too small the call returns the size it needs, so a large length means no
    // usable path.
    if (length == 0 || length >= sizeof path) return std::string();
    return joinPath(std::string(path, length), "");
}

std::string makeNewFolder(const std::string& parent, const char* format,
                          RandomNumbers& numbers, size_t capacity) {
    if (parent.empty()) return std::string();
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, format, numbers.next() & NameMask);
        const std::string folder = joinPath(parent, name);
        // The 1 is the trailing backslash: with a capacity of 260, a folder of 258 characters
        // passes and gives 259 plus the NUL.
        if (folder.size() + 1 >= capacity) return std::string();
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + '\\';
        // Only a taken name is worth another draw; other errors would repeat.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}
