#include "install/DirectoryHelpers.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/Handles.h"

bool directoryExists(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "\\?\C:\..." and "\\?\UNC\server\..." name what "C:\..." and
// "\\server\..." name, without the system's path rules: those rules are
// applied here instead, as for every other form.
std::string withoutLiteralPrefix(const std::string& path) {
    if (startsWith(path, "\\\\?\\UNC\\")) return "\\\\" + path.substr(8);
    if (startsWith(path, "\\\\?\\")) return path.substr(4);
    return path;
}

// A drive and its root, or a network share. Every other form depends on
// where the setup happens to run.
bool namesItsRoot(const std::string& path) {
    if (startsWith(path, "\\\\")) return true;
    const char drive = lowerAscii(path.empty() ? '\0' : path[0]);
    return drive >= 'a' && drive <= 'z' && path.size() >= 3 && path[1] == ':' &&
           path[2] == '\\';
}

// Where the levels below the root begin: after "C:\" or "\\server\share\";
// npos when there is no share name.
size_t rootLength(const std::string& path) {
    if (!startsWith(path, "\\\\")) return 3;
    const size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return std::string::npos;
    const size_t share = path.find('\\', server + 1);
    if (share == server + 1) return std::string::npos;
    return share == std::string::npos ? path.size() : share + 1;
}

bool isForbiddenCharacter(char c) {
    return static_cast<unsigned char>(c) < 32 || std::strchr("<>\"|?*:", c);
}

// Each level below the root without the dots and spaces the system drops
// from its end; false when a level is left empty or holds a character no
// name may hold.
bool tidyLevels(const std::string& path, size_t root, std::string* tidy) {
    *tidy = path.substr(0, root);
    size_t start = root;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string level = path.substr(start, end - start);
        while (!level.empty() && (level.back() == '.' || level.back() == ' '))
            level.pop_back();
        if (level.empty() && end < path.size()) return false;
        for (char c : level)
            if (isForbiddenCharacter(c)) return false;
        if (!level.empty()) {
            if (tidy->back() != '\\') *tidy += '\\';
            *tidy += level;
        }
        start = end + 1;
    }
    return true;
}

// The system's full form: "/" as "\", "." and ".." resolved.
bool systemFullPath(const std::string& path, std::string* full) {
    char buffer[MAX_PATH * 4];
    const DWORD length =
        GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer) return false;
    full->assign(buffer, length);
    return true;
}

// The system names a folder by its long name; a short name ("PROGRA~1")
// would be another spelling of the same folder. The longest part of the
// path that exists is given its long names; the rest is new.
std::string withLongNames(const std::string& path, size_t root) {
    size_t end = path.size();
    while (end > root) {
        const std::string existing = path.substr(0, end);
        char longName[MAX_PATH * 4];
        const DWORD length =
            GetLongPathNameA(existing.c_str(), longName, sizeof longName);
        if (length > 0 && length < sizeof longName)
            return std::string(longName, length) + path.substr(end);
        end = path.find_last_of('\\', end - 1);
        if (end == std::string::npos) break;
    }
    return path;
}

}  // namespace

std::string fullPathOf(const std::string& path) {
    std::string slashes = path;
    for (char& c : slashes)
        if (c == '/') c = '\\';
    slashes = withoutLiteralPrefix(slashes);
    if (!namesItsRoot(slashes)) return std::string();
    std::string full, tidy;
    if (!systemFullPath(slashes, &full)) return std::string();
    // A device ("C:\x\CON" is "\\.\CON") or a literal path left over.
    if (startsWith(full, "\\\\.\\") || startsWith(full, "\\\\?\\"))
        return std::string();
    const size_t root = rootLength(full);
    if (root == std::string::npos || root > full.size() ||
        !tidyLevels(full, root, &tidy))
        return std::string();
    if (tidy.size() > root && tidy.back() == '\\') tidy.pop_back();
    // "c:\App" and "C:\App" are one folder; the record keeps one spelling.
    if (tidy[1] == ':' && tidy[0] >= 'a' && tidy[0] <= 'z')
        tidy[0] = char(tidy[0] - 'a' + 'A');
    return withLongNames(tidy, root);
}

bool isSameOrBelow(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (lowerAscii(path[i]) != lowerAscii(folder[i])) return false;
    return path.size() == folder.size() || folder.back() == '\\' ||
           path[folder.size()] == '\\';
}

int canonicalDestination(const char* typed, std::string* canonical) {
    const std::string text = typed != nullptr ? typed : "";
    std::string slashes = text;
    for (char& c : slashes)
        if (c == '/') c = '\\';
    if (!namesItsRoot(withoutLiteralPrefix(slashes))) return DestinationNotFull;
    const std::string full = fullPathOf(text);
    // The system's path functions refuse a text this long outright.
    if (full.empty())
        return text.size() >= MAX_PATH ? DestinationTooLong
                                       : DestinationInvalid;
    const size_t root = rootLength(full);
    if (root == std::string::npos || full.size() <= root)
        return DestinationIsRoot;
    if (full.size() >= MAX_PATH) return DestinationTooLong;
    *canonical = full;
    return DestinationAccepted;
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
