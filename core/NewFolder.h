#pragma once

#include <cstddef>
#include <string>

class RandomNumbers;

// The system's temporary-files folder with a trailing backslash; empty when
// the system names none.
std::string systemTemporaryFolder();

// A folder made by this very call in `parent`, named by `format` (one
// hexadecimal conversion, "lyi%05x") with the low 20 bits of a number drawn
// from `numbers`. CreateDirectory refuses a folder that exists, so a folder
// someone else made (or planted) under a drawn name is never taken over:
// the next number is drawn, a few times. Returns the folder with a
// trailing backslash; empty when `parent` is empty, the folder's path would
// be `capacity` characters or longer, the folder cannot be created, or
// every name drawn was taken.
std::string makeNewFolder(const std::string& parent, const char* format,
                          RandomNumbers& numbers, size_t capacity);
