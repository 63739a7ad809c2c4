#include "install/DirectoryHelpers.h"

#include <windows.h>

#include <cctype>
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

// Paths here are plain buffers: the rule is part of the size-bound setup.
constexpr size_t FormCapacity = MAX_PATH * 2;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A drive and its root, or a network share. Every other form depends on
// where the setup happens to run.
bool namesItsRoot(const char* path) {
    if (startsWith(path, "\\\\")) return true;
    const char drive = lowerAscii(path[0]);
    return drive >= 'a' && drive <= 'z' && path[1] == ':' && path[2] == '\\';
}

// Where the levels below the root begin: after "C:\" or "\\server\share\";
// 0 when there is no share name.
size_t rootLength(const char* path) {
    if (!startsWith(path, "\\\\")) return 3;
    const char* server = std::strchr(path + 2, '\\');
    if (server == nullptr || server == path + 2 || server[1] == '\\' ||
        server[1] == '\0')
        return 0;
    const char* share = std::strchr(server + 1, '\\');
    return share == nullptr ? std::strlen(path) : size_t(share - path) + 1;
}

bool isForbiddenCharacter(char c) {
    return static_cast<unsigned char>(c) < 32 || std::strchr("<>\"|?*:", c);
}

// The slashes, the "\\?\" prefix (which names what the path after it names,
// without the system's path rules: those are applied here instead) and the
// system's full form ("." and ".." resolved): into `full`; false when the
// text names no root of its own.
bool systemFullForm(const char* typed, char* full, size_t* length) {
    char slashes[FormCapacity];
    const size_t size = std::strlen(typed);
    if (size >= sizeof slashes) return false;
    for (size_t i = 0; i <= size; ++i)
        slashes[i] = typed[i] == '/' ? '\\' : typed[i];
    const char* text = slashes;
    if (startsWith(text, "\\\\?\\UNC\\")) {
        slashes[6] = '\\';
        text = slashes + 6;
    } else if (startsWith(text, "\\\\?\\")) {
        text = slashes + 4;
    }
    if (!namesItsRoot(text)) return false;
    const DWORD got = GetFullPathNameA(text, FormCapacity, full, nullptr);
    if (got == 0 || got >= FormCapacity) return false;
    *length = got;
    return true;
}

// Each level below the root without the dots and spaces the system drops
// from its end, into `out`; false when a level is left empty or holds a
// character no name may hold.
bool tidyLevels(const char* full, size_t root, char* out) {
    std::memcpy(out, full, root);
    size_t written = root;
    const char* level = full + root;
    while (*level != '\0') {
        const char* end = std::strchr(level, '\\');
        size_t size = end != nullptr ? size_t(end - level) : std::strlen(level);
        const size_t whole = size;
        while (size > 0 && (level[size - 1] == '.' || level[size - 1] == ' '))
            --size;
        if (size == 0 && end != nullptr) return false;
        for (size_t i = 0; i < size; ++i)
            if (isForbiddenCharacter(level[i])) return false;
        if (size > 0) {
            if (out[written - 1] != '\\') out[written++] = '\\';
            std::memcpy(out + written, level, size);
            written += size;
        }
        level += whole + (end != nullptr ? 1 : 0);
    }
    out[written] = '\0';
    return true;
}

// The system names a folder by its long name; a short name ("PROGRA~1")
// would be another spelling of the same folder. The longest part of the
// path that exists is given its long names; the rest is new.
std::string withLongNames(const char* path, size_t root) {
    const size_t size = std::strlen(path);
    for (size_t end = size; end > root;) {
        char part[FormCapacity], longName[FormCapacity];
        std::memcpy(part, path, end);
        part[end] = '\0';
        const DWORD length = GetLongPathNameA(part, longName, FormCapacity);
        if (length > 0 && length < FormCapacity)
            return std::string(longName, length).append(path + end);
        while (end > root && path[end - 1] != '\\') --end;
        if (end > root) --end;
    }
    return path;
}

// The full form of `text`: DestinationAccepted, DestinationNotFull or
// DestinationInvalid.
int fullForm(const char* text, std::string* form) {
    char full[FormCapacity], tidy[FormCapacity];
    size_t length = 0;
    if (!systemFullForm(text, full, &length))
        return namesItsRoot(text) || startsWith(text, "\\\\?\\")
                   ? DestinationInvalid
                   : DestinationNotFull;
    // A device ("C:\x\CON" is "\\.\CON") or a literal path left over.
    if (startsWith(full, "\\\\.\\") || startsWith(full, "\\\\?\\"))
        return DestinationInvalid;
    const size_t root = rootLength(full);
    if (root == 0 || root > length || !tidyLevels(full, root, tidy))
        return DestinationInvalid;
    // "c:\App" and "C:\App" are one folder; the record keeps one spelling.
    if (tidy[1] == ':') tidy[0] = char(std::toupper((unsigned char)tidy[0]));
    *form = withLongNames(tidy, root);
    return DestinationAccepted;
}

}  // namespace

std::string fullPathOf(const std::string& path) {
    std::string form;
    if (fullForm(path.c_str(), &form) != DestinationAccepted)
        return std::string();
    return form;
}

bool isSameOrBelow(const std::string& path, const std::string& folder) {
    const size_t size = folder.size();
    if (size == 0 || path.size() < size) return false;
    const char* a = path.c_str();
    const char* b = folder.c_str();
    for (size_t i = 0; i < size; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return a[size] == '\0' || b[size - 1] == '\\' || a[size] == '\\';
}

int canonicalDestination(const char* typed, std::string* canonical) {
    const char* text = typed != nullptr ? typed : "";
    std::string full;
    const int form = fullForm(text, &full);
    // The system's path functions refuse a text this long outright.
    if (form == DestinationInvalid && std::strlen(text) >= MAX_PATH)
        return DestinationTooLong;
    if (form != DestinationAccepted) return form;
    const size_t root = rootLength(full.c_str());
    if (full.size() <= root) return DestinationIsRoot;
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
