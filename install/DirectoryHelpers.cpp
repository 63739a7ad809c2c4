#include "install/DirectoryHelpers.h"

#include <windows.h>

#include <string>

#include "core/Handles.h"

bool directoryExists(const char* path) {
    std::string pattern = path != nullptr ? path : "";
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA(pattern.c_str(), &found));
    return bool(search);
}

namespace {

// Moves left from `position` to the first character that follows a "\"
// (the position itself when the character before it is one).
size_t levelStart(const std::string& path, size_t position) {
    while (position > 0 && path[position - 1] != '\\') --position;
    return position;
}

}  // namespace

int createDirectoryPath(const char* path, size_t* firstCreated) {
    const std::string full = path != nullptr ? path : "";
    size_t position = levelStart(full, full.size());
    for (;;) {
        if (position == 0) return DirectoryPathNoAncestor;
        if (directoryExists(full.substr(0, position).c_str())) break;
        position = levelStart(full, position - 1);
    }
    if (position == full.size()) return DirectoryPathExists;

    if (firstCreated != nullptr) *firstCreated = position;
    size_t end = position;
    for (;;) {
        if (end < full.size() && full[end] == '\\') ++end;
        if (end == full.size()) break;
        end = full.find('\\', end);
        if (end == std::string::npos) end = full.size();
        if (!CreateDirectoryA(full.substr(0, end).c_str(), nullptr))
            return DirectoryPathCreateFailed;
    }
    return DirectoryPathCreated;
}

int removeCreatedDirectories(const char* path, size_t firstCreated) {
    const std::string full = path != nullptr ? path : "";
    size_t end = full.size();
    // A trailing "\" names the same folder as the text before it.
    if (end > 0 && full[end - 1] == '\\') --end;
    for (;;) {
        if (!RemoveDirectoryA(full.substr(0, end).c_str()))
            return CreatedDirectoriesRemoveFailed;
        const size_t start = levelStart(full, end);
        // The level that starts at firstCreated was the first one created;
        // everything to its left was there before.
        if (start <= firstCreated || start == 0)
            return CreatedDirectoriesRemoved;
        end = start - 1;
    }
}
