/*
 * Runs joinPath over a table of directory, name and expected path. A slash of either kind at the
 * end of the directory already counts as the separator, so "build/wine/" gets nothing added. The
 * two empty parts differ: an empty directory adds no separator, while an empty name still leaves
 * one after "C:\dir".
 */
#include "core/PathJoin.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase {
    const char* directory;
    const char* name;
    const char* joined;
};

// One separator between the parts, never two and never none; the name is
// taken as it stands.
const JoinCase JoinCases[] = {
    {"C:\\Program Files\\Lyrenta", "Lyrenta.exe",
     "C:\\Program Files\\Lyrenta\\Lyrenta.exe"},
    {"C:\\Program Files\\Lyrenta\\", "Lyrenta.exe",
     "C:\\Program Files\\Lyrenta\\Lyrenta.exe"},
    {"C:\\", "boot.ini", "C:\\boot.ini"},
    {"C:", "file", "C:\\file"},
    {"build/wine/", "drive_c", "build/wine/drive_c"},
    {"", "relative.txt", "relative.txt"},
    {"C:\\dir", "", "C:\\dir\\"},
    {"C:\\dir\\", "", "C:\\dir\\"},
    {"", "", ""},
    {"C:\\dir", "sub\\file.txt", "C:\\dir\\sub\\file.txt"},
    {"C:\\dir", "*", "C:\\dir\\*"},
    {"\\\\server\\share", "x", "\\\\server\\share\\x"},
    {"C:\\dir\\\\", "x", "C:\\dir\\\\x"},
};

TEST(PathJoinTest, PutsExactlyOneSeparatorBetweenDirectoryAndName) {
    for (const JoinCase& c : JoinCases) {
        // A failed row does not stop the loop, so the message names both inputs to tell the rows
        // apart.
        EXPECT_EQ(joinPath(c.directory, c.name), c.joined)
            << "directory \"" << c.directory << "\", name \"" << c.name << "\"";
    }
}

}  // namespace
