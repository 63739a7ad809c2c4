/*
 * Reserves room for directory, separator and name up front; an empty directory gets no separator,
 * which would make the name root-relative.
 */
#include "core/PathJoin.h"

#include <cstring>

std::string joinPath(const std::string& directory, const char* name) {
    const size_t nameLength = std::strlen(name);
    std::string path;
    path.reserve(directory.size() + 1 + nameLength);
    path = directory;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path.append(name, nameLength);
    return path;
}
