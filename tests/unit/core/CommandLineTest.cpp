/*
 * Checks two readers of a command line against tables. splitCommandLine cuts a text into arguments
 * by the quote and backslash rules of Windows programs, and parseSetupSwitches turns a text into
 * the setup's options. The text holds arguments only, with no program name in front. Each failure
 * prints the text of its row.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Arguments expected;
};

TEST(CommandLineTest, SplitsLikeWindowsPrograms) {
    // Blanks separate arguments only outside quotes, and a quote may open in the middle of one. In
    // the row with two backslashes before a quote, the pair becomes one backslash and the quote
    // opens, so the blank after b stays in the argument.
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/S", {"/S"}},
        {"  /S \t/LOG=x.txt  ", {"/S", "/LOG=x.txt"}},
        {"\"/LOG=C:\\my logs\\a.txt\" /S", {"/LOG=C:\\my logs\\a.txt", "/S"}},
        {"/LOG=\"C:\\my logs\\a.txt\"", {"/LOG=C:\\my logs\\a.txt"}},
        {"a\\\\b", {"a\\\\b"}},        // backslashes not before a quote
        {"a\\\\\"b c\"", {"a\\b c"}},  // 2n backslashes, quote opens
        {"a\\\"b", {"a\"b"}},          // 2n+1: a literal quote
        {"\"a\"\"b\"", {"a\"b"}},      // "" inside quotes
        {"\"\"", {""}},                // an empty quoted argument
        {"\"unterminated arg", {"unterminated arg"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(splitCommandLine(c.text), c.expected) << c.text;
}

// hasDestination is apart from destination because a bare /D= counts as given while its folder is
// empty.
struct SwitchCase {
    const char* text;
    bool silent;
    bool help;
    bool hasDestination;
    const char* destination;
    const char* language;
    const char* log;
};

TEST(CommandLineTest, ReadsTheUnattendedSwitches) {
    // Switch names match in either case, and their values keep the case they were typed in. An
    // unquoted folder after /D= may hold blanks, but blanks at its end are dropped.
    const SwitchCase cases[] = {
        {"", false, false, false, "", "", ""},
        {"/S", true, false, false, "", "", ""},
        {"/s", true, false, false, "", "", ""},
        {"/SILENT", false, false, false, "", "", ""},  // unknown: ignored
        {"/?", false, true, false, "", "", ""},
        {"/skipfinal", false, false, false, "", "", ""},
        {"/S /lang=deutsch /Log=C:\\l.txt", true, false, false, "", "deutsch",
         "C:\\l.txt"},
        {"/S /D=C:\\Program Files\\Lyrenta", true, false, true,
         "C:\\Program Files\\Lyrenta", "", ""},
        {"/S /d=C:\\Program Files\\Lyrenta  ", true, false, true,
         "C:\\Program Files\\Lyrenta", "", ""},
        // Everything after /D= is the folder, switches included.
        {"/D=C:\\a b /S", false, false, true, "C:\\a b /S", "", ""},
        {"/S /D=\"C:\\a b\"", true, false, true, "C:\\a b", "", ""},
        // Only an argument that begins with /D= is the switch.
        {"/LOG=x/D=y /S", true, false, false, "", "", "x/D=y"},
        {"\"/LOG=a /D=b\" /S", true, false, false, "", "", "a /D=b"},
        {"/D=", false, false, true, "", "", ""},
        // The whole switch quoted, as a shell passes one argument.
        {"/S \"/D=C:\\a b\\Lyrenta\"", true, false, true, "C:\\a b\\Lyrenta",
         "", ""},
    };
    // All six fields are compared in each row, so a switch that wrongly sets a second option shows
    // up too.
    for (const SwitchCase& c : cases) {
        const SetupSwitches s = parseSetupSwitches(c.text);
        EXPECT_EQ(s.silent, c.silent) << c.text;
        EXPECT_EQ(s.showHelp, c.help) << c.text;
        EXPECT_EQ(s.hasDestination, c.hasDestination) << c.text;
        EXPECT_EQ(s.destination, c.destination) << c.text;
        EXPECT_EQ(s.language, c.language) << c.text;
        EXPECT_EQ(s.logFile, c.log) << c.text;
    }
}

}  // namespace
