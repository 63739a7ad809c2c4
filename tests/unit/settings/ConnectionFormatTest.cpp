// The stored format of the connection settings without the registry: the
// password scramble the player shares, the flags and the proxy address.
#include "settings/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The format as the player reads it, written out independently of the code.
Bytes referenceScramble(const std::string& plain) {
    // The key starts at the build's seed and is changed after each character, so equal characters
    // need not store equal bytes.
    unsigned key = LYRENTA_SCRAMBLE_SEED;
    Bytes stored;
    for (unsigned char c : plain) {
        // The sum wraps at 256, then the high bit is forced on. A stored byte is therefore 0x80 or
        // more and can't be a NUL, at the cost of losing the sum's own high bit.
        unsigned byte = ((key + c) & 0xFF) | 0x80;
        stored.push_back(static_cast<unsigned char>(byte));
        // The next key depends on the stored byte and not on the character, which lets a reader
        // follow the same keys without knowing the plain text.
        key = (byte & 0x7F) ^ key;
    }
    return stored;
}

// Works on a copy in place. The call gets no length, so it relies on the string's closing NUL; for
// an empty string, &text[0] is that NUL.
std::string scrambled(std::string text) {
    scramblePassword(&text[0]);
    return text;
}

std::string unscrambled(std::string text) {
    unscramblePassword(&text[0]);
    return text;
}

// Converts to unsigned bytes, so '\xe4' is 0xE4 even where char is signed and compares equal to
// the reference bytes.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Known starting values let a test tell a field that was left alone from one that was set.
ConnectionSettings defaults() {
    ConnectionSettings settings;
    setConnectionDefaults(settings);
    return settings;
}

}  // namespace

TEST(PasswordScramble, MatchesThePlayersFormat) {
    // Covers no characters, characters with the high bit already set, and 1023 characters, the
    // longest text that fits a field together with its NUL.
    const std::vector<std::string> passwords = {"",
                                                "a",
                                                "secret",
                                                "Pa55w0rd",
                                                "\x7f\x80\xff",
                                                "p\xe4ssw\xf6rd",
                                                std::string(1023, 'z')};
    for (const std::string& plain : passwords) {
        SCOPED_TRACE(plain.size());
        std::string stored = scrambled(plain);
        EXPECT_EQ(bytesOf(stored), referenceScramble(plain));
        for (unsigned char byte : stored) EXPECT_GE(byte, 0x80);
    }
}

#if LYRENTA_SCRAMBLE_SEED == 0x4B
// The bytes the player stores for "secret" with the shipped key.
TEST(PasswordScramble, ShippedKeyStoresKnownBytes) {
    // Traced with seed 0x4B: 's' 0x73 + 0x4B = 0xBE, and the key becomes 0x3E ^ 0x4B = 0x75; 'e'
    // 0x65 + 0x75 = 0xDA. At the fifth character the key is 0x12, so 'e' sums to 0x77 and is
    // stored as 0xF7.
    EXPECT_EQ(bytesOf(scrambled("secret")),
              (Bytes{0xBE, 0xDA, 0x92, 0xAF, 0xF7, 0xD9}));
}
#endif

// The forced high bit makes the scramble lossy: with seed 0x4B the second 'e' of "secret" comes
// back as 0xF7 - 0x12 = 0xE5, not 0x65.
TEST(PasswordScramble, UnscrambleFlipsTheHighBitWhereTheSumStayedLow) {
    const std::vector<std::string> passwords = {"secret", "Pa55w0rd",
                                                "\x01\x02\x03", "\xe4\xf6\xfc"};
    for (const std::string& plain : passwords) {
        std::string back = unscrambled(scrambled(plain));
        ASSERT_EQ(back.size(), plain.size());
        unsigned key = LYRENTA_SCRAMBLE_SEED;
        for (size_t i = 0; i < plain.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(plain[i]);
            unsigned char expected = ((key + c) & 0xFF) >= 0x80 ? c : c ^ 0x80;
            EXPECT_EQ(static_cast<unsigned char>(back[i]), expected)
                << "character " << i;
            // Steps the key as the scramble does; the mask 0x7F also drops any carry above eight
            // bits, so the sum needs no wrapping first.
            key = (((key + c) | 0x80) & 0x7F) ^ key;
        }
    }
}

TEST(PasswordScramble, StoredBytesSurviveUnscrambleAndScramble) {
    // Whatever the player stored comes back byte for byte when the user does
    // not retype the password.
    std::string everyByte;
    for (int b = 0xFF; b >= 0x80; --b) everyByte += static_cast<char>(b);
    const std::vector<std::string> stored = {
        "\x80", "\xff\xff\xff", "\xbe\xda\x92\xaf\xf7\xd9", everyByte};
    for (const std::string& bytes : stored) {
        std::string plain = unscrambled(bytes);
        // A character is the stored byte minus the key. With the byte at least 0x80 and the key
        // below 0x80, the difference lies between 1 and 0xFF, so the C string isn't cut short.
        EXPECT_EQ(std::strlen(plain.c_str()), bytes.size())
            << "no character unscrambles to NUL";
        // Adding the key back gives the stored byte, whose high bit is already set, so forcing it
        // changes nothing and the keys run the same way again.
        EXPECT_EQ(scrambled(plain), bytes);
    }
}

TEST(StoredFlag, LeadingDecimalNumberDecides) {
    struct Case {
        std::string stored;
        int32_t expected;
    };
    // Digits are read up to the first other character, so "0x1" is 0, and a nonzero number such as
    // 10 or -1 becomes 1. In the last entry \000 is one octal escape, which makes the bytes '0',
    // NUL, '1'.
    const std::vector<Case> cases = {
        {"0", 0},   {"1", 1},    {"10", 1},  {"00", 0},
        {"007", 1}, {"-1", 1},   {" 1", 1},  {"abc", 0},
        {"", 0},    {"1abc", 1}, {"0x1", 0}, {std::string("0\0001", 3), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseStoredFlag(c.stored.data(), c.stored.size()), c.expected)
            << "'" << c.stored << "'";
    }
    EXPECT_STREQ(storedFlag(0), "0");
    EXPECT_STREQ(storedFlag(1), "1");
}

TEST(StoredProxyAddress, SplitsAtTheFirstColon) {
    struct Case {
        std::string stored;
        bool applied;
        std::string host;
        uint32_t port;
    };
    const std::string longHost(1023, 'h');
    // A refused address leaves both host and port at their defaults. A NUL ends the text, so in
    // "h\0:81" the colon isn't seen. A port without digits reads as 0, and one too large stops at
    // UINT32_MAX.
    const std::vector<Case> cases = {
        {"proxy.example:3128", true, "proxy.example", 3128},
        {"proxy.example", false, "", 8080},
        {"proxy.example:abc", true, "proxy.example", 0},
        {"proxy.example:", true, "proxy.example", 0},
        {":80", true, "", 80},
        {"h:81:82", true, "h", 81},
        {"h:3128x", true, "h", 3128},
        {std::string("h:81\0", 5), true, "h", 81},  // stored with a NUL
        {std::string("h\0:81", 5), false, "", 8080},
        {"h:99999999999", true, "h", UINT32_MAX},
        {longHost + ":1", true, longHost, 1},
        {longHost + "h:1", false, "", 8080},
    };
    for (const Case& c : cases) {
        // Shortened so that the addresses of over a thousand characters don't flood the log.
        SCOPED_TRACE(c.stored.substr(0, 40));
        ConnectionSettings settings = defaults();
        EXPECT_EQ(
            applyStoredProxyAddress(settings, c.stored.data(), c.stored.size()),
            c.applied);
        EXPECT_EQ(settings.WebProxyURL, c.host);
        EXPECT_EQ(settings.WebProxyPort, c.port);
    }
}

TEST(StoredProxyAddress, FormatsHostColonPortWith8080ForZero) {
    struct Case {
        const char* host;
        uint32_t port;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"proxy.example", 3128, "proxy.example:3128"},
        {"proxy.example", 0, "proxy.example:8080"},
        {"", 0, ":8080"},
        {"h", 4294967295u, "h:4294967295"},
    };
    for (const Case& c : cases) {
        ConnectionSettings settings = defaults();
        std::strcpy(settings.WebProxyURL, c.host);
        settings.WebProxyPort = c.port;
        EXPECT_EQ(formatStoredProxyAddress(settings), c.stored);
    }
}

TEST(StoredText, TakenOnlyWhenItFitsWithItsNul) {
    struct Case {
        std::string stored;
        bool taken;
        std::string text;
    };
    // The text ends at its first NUL, so 1023 characters plus a NUL are taken although they are
    // 1024 bytes, while 1024 characters without one are refused.
    const std::vector<Case> cases = {
        {"", true, ""},
        {"alice", true, "alice"},
        {std::string("alice\0xx", 8), true, "alice"},
        {std::string(1023, 'n'), true, std::string(1023, 'n')},
        {std::string(1024, 'n'), false, "before"},
        {std::string(1023, 'n') + '\0', true, std::string(1023, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.size());
        char field[ConnectionTextSize];
        // A marker text shows that a refused value leaves the field as it was.
        std::strcpy(field, "before");
        EXPECT_EQ(copyStoredText(field, c.stored.data(), c.stored.size()),
                  c.taken);
        EXPECT_EQ(std::string(field), c.text);
    }
}

TEST(ConnectionDefaults, NothingChosenNoProxyPort8080) {
    ConnectionSettings settings = defaults();
    // Moves some fields off their defaults first, so that the second call has to put them back.
    settings.ConnectionType = 1;
    settings.UseWebProxy = 1;
    std::strcpy(settings.WebProxyPassword, "x");
    settings.WebProxyPort = 1;
    setConnectionDefaults(settings);
    EXPECT_EQ(settings.ConnectionType, -1);
    EXPECT_EQ(settings.UseWebProxy, 0);
    EXPECT_EQ(settings.UseWebProxyAuth, 0);
    EXPECT_EQ(settings.WebProxyPort, 8080u);
    EXPECT_STREQ(settings.WebProxyURL, "");
    EXPECT_STREQ(settings.WebProxyUserName, "");
    EXPECT_STREQ(settings.WebProxyPassword, "");
}
