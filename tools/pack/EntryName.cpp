/*
 * Checks entry names and folds their ASCII capitals for comparisons that ignore case. Both checks
 * return a fixed message for the first fault met, or null for a good name; packFault tests length
 * and bytes, then leaves the form of the path to pathFault.
 */
#include "tools/pack/EntryName.h"

#include "package/PackageWriter.h"

namespace entryname {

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
    size_t start = 1;
    // Each round takes the text up to the next slash. "/a//b" gives "a", then an empty segment;
    // "/" and "/a/" fail the same way.
    while (true) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string segment = name.substr(start, end - start);
        if (segment.empty()) return "name has an empty segment";
        if (segment == "." || segment == "..")
            return "name has a \".\" or \"..\" segment";
        char last = segment.back();
        // Windows drops such endings, so "/a." would land on "/a".
        if (last == '.' || last == ' ')
            return "name has a segment ending in a dot or a space";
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

}  // namespace entryname
