#pragma once

#include <string>

// A directory named by the test environment (LYRENTA_SOURCE_DIR,
// LYRENTA_BINARY_DIR) as the program sees it: an absolute Unix path is
// turned into its path on Wine's Z: drive. Empty when the variable is unset.
std::string environmentDirectory(const char* variable);

// <binary dir>\<name>, created when missing (for screenshots and other
// artifacts a person looks at). Falls back to the working directory when the
// test environment does not name the binary directory.
std::string artifactDirectory(const char* name);
