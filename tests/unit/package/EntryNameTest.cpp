#include "package/EntryName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* name;
    bool writable;
};

// Every name the setup would write somewhere other than the one file below
// the destination that the name seems to say, and the near misses that
// must stay allowed.
const NameCase PathCases[] = {
    {"/files/readme.htm", true},
    {"/files/system/english.lng", true},
    {"/files/a.b.c", true},
    {"/files/console.txt", true},  // only the whole stem is a device
    {"/files/com10", true},        // only COM1 to COM9 are devices
    {"/files/lpt", true},
    {"/files/nul_file", true},
    {"", false},
    {"files/readme.htm", false},    // no leading "/"
    {"/files//readme.htm", false},  // empty segment
    {"/files/", false},
    {"/files/./readme.htm", false},
    {"/files/../readme.htm", false},
    {"/files/.. /readme.htm", false},  // Windows drops the trailing space
    {"/files/readme.", false},
    {"/files/readme ", false},
    {"/files/a\\..\\b", false},
    {"/files/C:/Windows/x", false},
    {"/files/readme.htm:stream", false},
    {"/files/CON", false},
    {"/files/nul.txt", false},
    {"/files/Aux.tar.gz", false},
    {"/files/sub/com1/x", false},
    {"/files/LPT9", false},
    {"/files/conin$", false},
    {"/files/CONOUT$.log", false},
    {"/files/prn", false},
    {"/files/a<b", false},
    {"/files/a>b", false},
    {"/files/a\"b", false},
    {"/files/a|b", false},
    {"/files/a?b", false},
    {"/files/a*b", false},
    {"/files/a\tb", false},
    {"/files/a\x7f"
     "b",
     false},
};

TEST(EntryNameTest, PathFaultRefusesEveryNameThatEscapesOrIsSpecial) {
    for (const NameCase& c : PathCases) {
        const char* fault = entryname::pathFault(c.name);
        EXPECT_EQ(fault == nullptr, c.writable)
            << '"' << c.name << "\": " << (fault ? fault : "accepted");
    }
}

TEST(EntryNameTest, PackFaultAddsLengthAndPrintableAscii) {
    EXPECT_EQ(entryname::packFault("/files/readme.htm"), nullptr);
    EXPECT_NE(entryname::packFault("/" + std::string(79, 'a')), nullptr);
    EXPECT_EQ(entryname::packFault("/" + std::string(78, 'a')), nullptr);
    EXPECT_NE(entryname::packFault("/files/caf\xc3\xa9"), nullptr);
    EXPECT_NE(entryname::packFault("/files/nul"), nullptr);
}

}  // namespace
