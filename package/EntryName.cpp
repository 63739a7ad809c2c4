#include "package/EntryName.h"

#include <cstring>

#include "package/PackageWriter.h"

namespace entryname {

namespace {

// Names Windows gives to devices in every folder: "CON" or "nul.txt" opens
// the device, not a file.
constexpr const char* ReservedDeviceNames[] = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3",   "com4",
    "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2",   "lpt3",
    "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "conin$", "conout$",
};

// Characters that no Windows file name may hold.
constexpr const char ForbiddenCharacters[] = "<>\"|?*";

// As foldCase folds: ASCII letters only.
char asciiLowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The segment is `length` bytes at `segment`. Compared in place: the check
// runs for every segment of every name a package is built from.
bool isReservedDeviceName(const char* segment, size_t length) {
    // The device wins with any extension: "nul.txt" is the device too, and
    // so is "con " (trailing spaces are dropped, but those are refused
    // elsewhere).
    const void* dot = std::memchr(segment, '.', length);
    size_t stem =
        dot ? size_t(static_cast<const char*>(dot) - segment) : length;
    for (const char* reserved : ReservedDeviceNames) {
        if (std::strlen(reserved) != stem) continue;
        size_t i = 0;
        while (i < stem && asciiLowerByte(segment[i]) == reserved[i]) ++i;
        if (i == stem) return true;
    }
    return false;
}

}  // namespace

const char* packFault(const std::string& name) {
    if (name.size() > PackageMaxNameLength) return "name longer than 79 bytes";
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e)
            return "name holds a byte outside printable ASCII";
    return pathFault(name);
}

const char* pathFault(const std::string& name) {
    if (name.empty() || name[0] != '/') return "name does not begin with \"/\"";
    if (name.find('\\') != std::string::npos) return "name holds a backslash";
    if (name.find(':') != std::string::npos) return "name holds a colon";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return "name holds a control character";
        if (std::strchr(ForbiddenCharacters, c) != nullptr)
            return "name holds a character Windows refuses in file names "
                   "(< > \" | ? *)";
    }
    size_t start = 1;
    while (true) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const char* segment = name.data() + start;
        size_t length = end - start;
        if (length == 0) return "name has an empty segment";
        if ((length == 1 && segment[0] == '.') ||
            (length == 2 && segment[0] == '.' && segment[1] == '.'))
            return "name has a \".\" or \"..\" segment";
        char last = segment[length - 1];
        if (last == '.' || last == ' ')
            return "name has a segment ending in a dot or a space";
        if (isReservedDeviceName(segment, length))
            return "name has a segment that Windows reserves for a device "
                   "(CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$)";
        if (end == name.size()) return nullptr;
        start = end + 1;
    }
}

std::string foldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

NameClashes::Clash NameClashes::add(const std::string& name, std::string* part,
                                    std::string* earlier) {
    // Each directory on the way, then the file itself.
    for (size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        bool isFile = slash == std::string::npos;
        std::string prefix = isFile ? name : name.substr(0, slash);
        auto [at, fresh] =
            seen_.emplace(foldCase(prefix), Seen{prefix, isFile});
        if (!fresh && (isFile || at->second.isFile)) {
            *part = prefix;
            *earlier = at->second.name;
            if (at->second.name != prefix) return CaseOnly;
            return isFile && at->second.isFile ? SameName : FileAndDirectory;
        }
        if (isFile) return NoClash;
    }
}

}  // namespace entryname
