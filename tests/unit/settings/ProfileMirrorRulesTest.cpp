/*
 * Checks the decisions behind the mirroring of ini files without touching a registry or a file.
 * Tables of plain inputs cover three questions: whether a call names the store's file, whether a
 * value read from the ini file may be copied, and where text read from the registry ends.
 */
#include "settings/ProfileMirrorRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(ProfileMirrorRules, MirroredFileIsTheStoresFileInAnyCase) {
    struct Case {
        bool keyOpen;
        const char* call;
        bool mirrored;
    };
    // Only letter case is forgiven: a trailing space or a directory in front makes it another
    // file. A null name or a closed key means no mirroring.
    const std::vector<Case> cases = {
        {true, "lyrenta.ini", true},   {true, "LYRENTA.INI", true},
        {true, "Lyrenta.Ini", true},   {true, "other.ini", false},
        {true, "lyrenta.ini ", false}, {true, "c:\\lyrenta.ini", false},
        {true, nullptr, false},        {false, "lyrenta.ini", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isMirroredFile(c.keyOpen, "lyrenta.ini", c.call), c.mirrored)
            << (c.call ? c.call : "(null)") << " key " << c.keyOpen;
    }
}

TEST(ProfileMirrorRules, OnlyAWholeRealIniValueIsCopied) {
    struct Case {
        const char* name;
        bool readOnly;
        const char* value;
        uint32_t capacity;
        const char* defaultText;
        bool copied;
    };
    // A read into 8 bytes returns at most 7 characters, so a length of 7 may be a cut value and is
    // refused, while 6 is surely whole. The default is compared with case, so "d" against "D" is
    // copied.
    const std::vector<Case> cases = {
        {"real value", false, "C:\\Lyrenta", 260, "D", true},
        {"read-only store", true, "C:\\Lyrenta", 260, "D", false},
        {"empty", false, "", 260, "D", false},
        {"equals default", false, "D", 260, "D", false},
        {"default differs in case", false, "d", 260, "D", true},
        {"null default", false, "x", 260, nullptr, true},
        {"fills the buffer", false, "abcdefg", 8, "D", false},
        {"one short of full", false, "abcdef", 8, "D", true},
        {"tiny buffer", false, "", 1, "D", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copiesIniValue(c.readOnly,
                                 static_cast<uint32_t>(std::strlen(c.value)),
                                 c.capacity, c.value, c.defaultText),
                  c.copied)
            << c.name;
    }
}

TEST(ProfileMirrorRules, RegistryTextEndsAtNulOrStoredLength) {
    struct Case {
        std::string stored;
        uint32_t capacity;
        int32_t length;
        std::string text;
    };
    // Eight stored bytes fit a capacity of 8 only if a NUL is among them: "abcdefg" plus NUL gives
    // 7, "abcdefgh" gives -1.
    const std::vector<Case> cases = {
        {std::string("abc\0", 4), 8, 3, "abc"},
        {"abc", 8, 3, "abc"},  // stored without NUL
        {std::string("ab\0cd", 5), 8, 2, "ab"},
        {std::string("abcdefg\0", 8), 8, 7, "abcdefg"},
        {"abcdefg", 8, 7, "abcdefg"},
        {"abcdefgh", 8, -1, ""},  // no room left for the NUL
        {"", 1, 0, ""},
        {"", 0, -1, ""},
    };
    for (const Case& c : cases) {
        // The spare byte gives even capacity 0 a real buffer, and the 'X' filling keeps a leftover
        // zero from ending the text by luck.
        std::vector<char> buffer(c.capacity + 1, 'X');
        std::memcpy(buffer.data(), c.stored.data(), c.stored.size());
        int32_t length = terminateRegistryText(
            buffer.data(), c.capacity, static_cast<uint32_t>(c.stored.size()));
        EXPECT_EQ(length, c.length) << c.stored;
        // After -1 the buffer need not hold a terminated string, so it is not read.
        if (length >= 0) {
            EXPECT_EQ(std::string(buffer.data()), c.text);
        }
    }
}
