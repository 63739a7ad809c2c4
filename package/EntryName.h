#pragma once

#include <map>
#include <string>

// The rules an entry name must follow. A name is "/" followed by segments
// separated by "/"; the setup writes "/files/a/b.txt" as the path a\b.txt
// below the installation directory, so every rule here keeps a name from
// meaning something else on a Windows disk.
namespace entryname {

// Why the name cannot be packed, or null when it can: longer than 79 bytes,
// a byte outside printable ASCII, or any fault of pathFault.
const char* packFault(const std::string& name);
// Why the name cannot be written below a directory, or null when it can: it
// does not begin with "/", holds a backslash or a colon (a drive letter, an
// NTFS stream), a control character or one of < > " | ? *, or has a segment
// that is empty, "." or "..", ends in a dot or a space (Windows drops those,
// so ".. " would climb out), or is a device name (CON, NUL, COM1, ... with or
// without an extension). The setup and lyrenta-pack share this one check.
const char* pathFault(const std::string& name);
// The name with ASCII letters in lower case: two names that agree here land
// on the same file of a Windows disk.
std::string foldCase(const std::string& name);

// Names that cannot all be written below one directory of a Windows disk:
// two that agree but for letter case land on one file, and a file whose
// name agrees (up to case) with a directory of another name cannot exist
// beside it.
class NameClashes {
public:
    enum Clash {
        NoClash,
        SameName,          // an earlier file has exactly this name
        FileAndDirectory,  // a file and a directory of exactly one name
        CaseOnly,          // differs from an earlier name only in letter case
    };

    // Adds a name; on a clash, the part of it that clashes and the earlier
    // name it clashes with.
    Clash add(const std::string& name, std::string* part, std::string* earlier);

private:
    struct Seen {
        std::string name;
        bool isFile;
    };
    std::map<std::string, Seen> seen_;  // by folded name
};

}  // namespace entryname
