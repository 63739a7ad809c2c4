/*
 * Checks the text layer beneath the XML parser: null and empty strings, buffer sizes, borrowed
 * text, arena rewinding, case-insensitive comparison and the wording of parse errors. The tests
 * share no state, so each builds its own strings or arena. The two storage types meet in one test:
 * a string borrows text held in the arena, copies it when first changed, and must then survive the
 * arena being rewound.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/StringArena.h"
#include "core/TextString.h"
#include "xml/ParseErrorText.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"

namespace {

TEST(TextString, NullDiffersFromEmptyAndNullSourcesChangeNothing) {
    TextString s;
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.c_str(), nullptr);
    // A null source counts as success whatever the count says and leaves the string null.
    // Appending zero characters from a real pointer does turn it into an empty string.
    EXPECT_TRUE(s.append(nullptr, 5));
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(s.append("", 0));
    EXPECT_FALSE(s.isNull());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_TRUE(s.assign("abc"));
    EXPECT_TRUE(s.assign(nullptr));
    EXPECT_STREQ(s.c_str(), "abc");
    TextString copy(s);
    EXPECT_STREQ(copy.c_str(), "abc");
    // Braces matter here: with parentheses the line would declare a function instead of a
    // variable.
    TextString nullCopy{TextString()};
    EXPECT_TRUE(nullCopy.isNull());
}

TEST(TextString, CountsStopAtNulAndBuffersAreExact) {
    TextString s;
    s.assign("abcdef", 3);
    EXPECT_STREQ(s.c_str(), "abc");
    // Capacity includes the terminator: 3 characters + 1 = 4.
    EXPECT_EQ(s.capacity(), 4u);
    // The count is 4, but the NUL after "de" ends the source, so 3 + 2 = 5 characters are kept in
    // a buffer of 6.
    s.append(std::string("de\0f", 4).c_str(), 4);
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_EQ(s.length(), 5u);
    EXPECT_EQ(s.capacity(), 6u);
    s.assign("x");
    EXPECT_EQ(s.capacity(), 6u);  // never shrinks, never grows with room
    // The source is the string's own buffer: one "x" becomes two, then the whole string doubles to
    // four, which still fits the 6 bytes.
    s.append(s.c_str(), 1);
    s.append(s.c_str());
    EXPECT_STREQ(s.c_str(), "xxxx");
    s.reset();
    EXPECT_TRUE(s.isNull());
}

TEST(TextString, BorrowedTextIsCopiedOnItsFirstChange) {
    StringArena arena;
    StringArena::Mark start = arena.mark();
    char* stored = arena.copy("abc", 3);
    TextString s;
    s.borrow(stored, 3);
    EXPECT_EQ(s.c_str(), stored);
    EXPECT_FALSE(s.ownsBuffer());
    // Borrowed text reports no capacity, since there is no buffer of its own to write into.
    EXPECT_EQ(s.capacity(), 0u);
    ASSERT_TRUE(s.append("d", 1));
    EXPECT_TRUE(s.ownsBuffer());
    EXPECT_NE(s.c_str(), stored);
    arena.rewind(start);  // the string no longer needs the arena
    EXPECT_STREQ(s.c_str(), "abcd");
    TextString moved(std::move(s));
    EXPECT_STREQ(moved.c_str(), "abcd");
    EXPECT_TRUE(s.isNull());
}

TEST(StringArena, RewindKeepsWhatCameBeforeTheMark) {
    StringArena arena;
    char* kept = arena.copy("kept", 4);
    StringArena::Mark mark = arena.mark();
    std::string big(100000, 'x');  // forces further blocks
    for (int i = 0; i < 5; ++i) arena.copy(big.data(), big.size());
    arena.rewind(mark);
    EXPECT_STREQ(kept, "kept");
    char* next = arena.copy("n", 1);
    // "kept" and its terminator take 5 bytes, so the next copy must start right behind them, back
    // in the first block.
    EXPECT_EQ(next, kept + 5);
}

TEST(TextEquality, NullAwareAndAsciiCaseInsensitive) {
    EXPECT_TRUE(textEqualsIgnoreCase(nullptr, nullptr));
    EXPECT_FALSE(textEqualsIgnoreCase(nullptr, ""));
    EXPECT_FALSE(textEqualsIgnoreCase("", nullptr));
    EXPECT_TRUE(textEqualsIgnoreCase("Installer/Main", "installer/MAIN"));
    EXPECT_FALSE(textEqualsIgnoreCase("a", "ab"));
    EXPECT_FALSE(textEqualsIgnoreCase("\xC4", "\xE4"));  // only ASCII folds
    // These two differ only in bit 0x20 (0x5B and 0x7B), just as upper and lower case letters do,
    // so folding by that bit alone would wrongly match them.
    EXPECT_FALSE(textEqualsIgnoreCase("[", "{"));
}

TEST(ParseErrorText, FormatsTheRegistryMessageLikeTheCatalogueBox) {
    // Not used by name below: the current registry is null once the last document is gone, so one
    // must live while messages are looked up.
    XmlDocument keepsTheRegistry;
    EXPECT_EQ(parseErrorText(xmlParserErrorCode(XmlErrorCloseTagMismatch), 12,
                             "/files/system/english.lng"),
              "Couldn't parse XML : close tag has different name to open tag, "
              "tag opened on line 12 of file /files/system/english.lng");
    EXPECT_EQ(parseErrorText(-65537, 0, "x"),
              "Couldn't parse XML : out of memory");
    // A code without a registered message gives the general text, and the line and file are
    // dropped.
    EXPECT_EQ(parseErrorText(-1, 3, "x"),
              "Couldn't parse XML - unknown error.");
    // "%%" becomes one percent sign; an unknown "%x" and a lone "%" at the end are copied as they
    // stand.
    EXPECT_EQ(formatErrorMessage("%s:%d %% %x %s%", -4, "f"), "f:-4 % %x f%");
    EXPECT_EQ(formatErrorMessage("%s", 0, nullptr), "");
}

}  // namespace
