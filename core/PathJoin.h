#pragma once

#include <string>

// The one rule for putting a name below a directory: the directory, one
// backslash unless the directory is empty or already ends in a backslash
// (or a slash), then the name. The name is taken as it stands (a relative
// name: nothing is checked or normalised). Portable, so that host tools and
// tests compose Windows paths with the setup's own rule. The name as a C
// string: most callers name a constant, which then needs no string of its
// own to be passed.
std::string joinPath(const std::string& directory, const char* name);
inline std::string joinPath(const std::string& directory,
                            const std::string& name) {
    return joinPath(directory, name.c_str());
}
