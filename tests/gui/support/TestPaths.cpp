/*
 * Reads directories from environment variables and turns them into Windows paths.
 */
#include "tests/gui/support/TestPaths.h"

#include <windows.h>

#include <cstdlib>

std::string environmentDirectory(const char* variable) {
    const char* value = getenv(variable);
    if (value == nullptr || value[0] == '\0') return std::string();
    std::string path = value;
    // "/home/x/" ends as "Z:\home\x"; trimming stops at three characters, so the root "Z:\" keeps
    // its backslash.
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

std::string artifactDirectory(const char* name) {
    std::string directory = environmentDirectory("LYRENTA_BINARY_DIR");
    if (directory.empty()) directory = ".";
    directory += '\\';
    directory += name;
    // Makes only the last level; for a directory that already exists the call fails and changes
    // nothing.
    CreateDirectoryA(directory.c_str(), nullptr);
    return directory;
}
