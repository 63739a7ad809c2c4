// Connection settings against the real registry (roots redirected per test):
// what the player stored is what loads, and what saves is byte for byte the
// format the player reads.
#include "settings/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WineScratch.h"
#include "settings/RegistryNames.h"

namespace {

// The connection type lies directly in this key as a REG_DWORD; the proxy values lie in its subkey
// below as REG_SZ text.
constexpr char Product[] = "Software\\Kestrelworks\\Lyrenta";
constexpr char Preferences[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

// Gives the four bytes as they lie in memory, which is how the registry holds a REG_DWORD:
// dword(1) is 01 00 00 00.
std::string dword(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Expected bytes come from the same scramblePassword the save relies on, so they fit whatever seed
// is built in. The scramble itself is checked against a separate reference in
// ConnectionFormatTest.cpp.
std::string scrambledBytes(std::string plain) {
    scramblePassword(&plain[0]);
    return plain;
}

// What loading gives for stored bytes, from the format itself: the stored
// byte minus the running key.
std::string referenceUnscramble(const std::string& stored) {
    unsigned key = LYRENTA_SCRAMBLE_SEED;
    std::string plain;
    for (unsigned char byte : stored) {
        // With seed 0x4B the stored 0xBE gives 0x73, 's', and the next key is 0x3E ^ 0x4B = 0x75.
        // The mask brings a negative difference back into one byte.
        plain += static_cast<char>((byte - key) & 0xFF);
        key = (byte & 0x7F) ^ key;
    }
    return plain;
}

// One registry value to put in place before a load. The bytes go in exactly as given, so a closing
// NUL is there only if the case adds it.
struct Stored {
    const char* key;
    const char* name;
    DWORD type;
    std::string bytes;
};

// Returns void because a failed ASSERT_TRUE returns from the function it stands in. It ends this
// helper and marks the test failed, but the calling test runs on.
void store(const std::vector<Stored>& values) {
    for (const Stored& v : values)
        ASSERT_TRUE(
            setStoredValue(HKEY_CURRENT_USER, v.key, v.name, v.type, v.bytes))
            << v.name;
}

// What a load should leave in the settings, in the order the case tables list it: type, proxy
// flag, host, port, authentication flag, user name, password.
struct Expected {
    int32_t type;
    int32_t proxy;
    std::string host;
    uint32_t port;
    int32_t auth;
    std::string user;
    std::string password;
};

// Reads each text field up to its NUL, so it also depends on the load having ended every one of
// them.
void expectLoaded(const ConnectionSettings& s, const Expected& e) {
    EXPECT_EQ(s.ConnectionType, e.type);
    EXPECT_EQ(s.UseWebProxy, e.proxy);
    EXPECT_EQ(std::string(s.WebProxyURL), e.host);
    EXPECT_EQ(s.WebProxyPort, e.port);
    EXPECT_EQ(s.UseWebProxyAuth, e.auth);
    EXPECT_EQ(std::string(s.WebProxyUserName), e.user);
    // Compared without printing: the password is a secret even in a test log.
    EXPECT_TRUE(std::string(s.WebProxyPassword) == e.password)
        << "password differs (" << std::strlen(s.WebProxyPassword)
        << " characters loaded)";
}

using ConnectionSettingsTest = WineSettingsTest;

// The outcome for an empty registry, and also for cases whose stored values are all refused.
const Expected Defaults = {-1, 0, "", 8080, 0, "", ""};

ConnectionSettings defaults() {
    ConnectionSettings settings;
    setConnectionDefaults(settings);
    return settings;
}

}  // namespace

// Each case starts from an emptied registry, stores its values and compares all seven loaded
// fields, so a value that wrongly affects another field shows up too.
TEST_F(ConnectionSettingsTest, LoadTakesWhatThePlayerStored) {
    struct Case {
        const char* name;
        std::vector<Stored> stored;
        Expected expected;
    };
    // The longest text that fits a field with its NUL; cases add one character to it to go past
    // the limit.
    const std::string longText(1023, 'n');
    // The type is read only when the preferences key exists, as the second case shows. That is why
    // the cases with a bad type also store UseWebProxy "0": without it they would give the
    // defaults for the wrong reason. The two long flags both read as 1, so their length of 17 or
    // 16 bytes alone decides.
    const std::vector<Case> cases = {
        {"nothing stored", {}, Defaults},
        {"product key without preferences: not even the type",
         {{Product, "ConnectionType", REG_DWORD, dword(1)}},
         Defaults},
        {"everything",
         {{Product, "ConnectionType", REG_DWORD, dword(1)},
          {Preferences, "UseWebProxy", REG_SZ, "1"},
          {Preferences, "WebProxyURL", REG_SZ, "proxy.example:3128"},
          {Preferences, "UseWebProxyAuth", REG_SZ, "1"},
          {Preferences, "WebProxyUserName", REG_SZ, "alice"},
          {Preferences, "WebProxyPassword", REG_SZ, "\xbe\xda\x92\xaf"}},
         {1, 1, "proxy.example", 3128, 1, "alice",
          referenceUnscramble("\xbe\xda\x92\xaf")}},
        {"connection type outside 0 to 2",
         {{Product, "ConnectionType", REG_DWORD, dword(5)},
          {Preferences, "UseWebProxy", REG_SZ, "0"}},
         Defaults},
        {"connection type of two bytes",
         {{Product, "ConnectionType", REG_BINARY, std::string("\x01\x00", 2)},
          {Preferences, "UseWebProxy", REG_SZ, "0"}},
         Defaults},
        {"no connection",
         {{Product, "ConnectionType", REG_DWORD, dword(2)},
          {Preferences, "UseWebProxy", REG_SZ, withNul("0")}},
         {2, 0, "", 8080, 0, "", ""}},
        {"flags by their leading number",
         {{Preferences, "UseWebProxy", REG_SZ, "10"},
          {Preferences, "UseWebProxyAuth", REG_SZ, withNul("0")}},
         {-1, 1, "", 8080, 0, "", ""}},
        {"flag longer than 16 bytes keeps the default",
         {{Preferences, "UseWebProxy", REG_SZ, "00000000000000001"},
          {Preferences, "UseWebProxyAuth", REG_SZ, "0000000000000001"}},
         {-1, 0, "", 8080, 1, "", ""}},
        {"address without colon changes nothing",
         {{Preferences, "WebProxyURL", REG_SZ, "proxy.example"}},
         Defaults},
        {"address with letters for the port",
         {{Preferences, "WebProxyURL", REG_SZ, "proxy.example:abc"}},
         {-1, 0, "proxy.example", 0, 0, "", ""}},
        {"address stored with NUL",
         {{Preferences, "WebProxyURL", REG_SZ, withNul("h:81")}},
         {-1, 0, "h", 81, 0, "", ""}},
        {"host that does not fit is left out",
         {{Preferences, "WebProxyURL", REG_SZ, longText + "n:3128"}},
         Defaults},
        {"texts of 1023 bytes fit",
         {{Preferences, "WebProxyURL", REG_SZ, longText + ":1"},
          {Preferences, "WebProxyUserName", REG_SZ, longText}},
         {-1, 0, longText, 1, 0, longText, ""}},
        {"name and password of 1024 bytes are left out",
         {{Preferences, "WebProxyUserName", REG_SZ, longText + "n"},
          {Preferences, "WebProxyPassword", REG_SZ, std::string(1024, '\xc0')}},
         Defaults},
        {"empty password",
         {{Preferences, "WebProxyPassword", REG_SZ, ""}},
         Defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The roots are redirected once per test, not per case, so values of the previous case
        // would otherwise still be there to load.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        store(c.stored);
        ConnectionSettings settings;
        // Fills the struct with a pattern that is neither zero nor a default, so a field that the
        // load forgets to set, or a text it leaves without a NUL, is noticed.
        std::memset(&settings, 0x5A, sizeof settings);
        loadConnectionSettings(settings);
        expectLoaded(settings, c.expected);
    }
}

// Checks both what a save writes and what it leaves alone, by storing a marker in each preference
// first.
TEST_F(ConnectionSettingsTest, SaveStoresExactlyThePlayersFormat) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t proxy;
        const char* host;
        uint32_t port;
        int32_t auth;
        const char* user;
        const char* password;
        // Value name -> bytes after saving; values the save skips keep the
        // "older" bytes stored before it.
        std::vector<std::pair<const char*, std::string>> after;
    };
    const char* const older = "older";
    // The proxy flag decides whether address and authentication flag are written, and the
    // authentication flag decides whether name and password are. With the proxy off, even a set
    // authentication flag isn't stored. Port 0 is written as 8080.
    const std::vector<Case> cases = {
        {"proxy without authentication, port 0",
         1,
         1,
         "proxy.example",
         0,
         0,
         "bob",
         "pw",
         {{"UseWebProxy", "1"},
          {"WebProxyURL", "proxy.example:8080"},
          {"UseWebProxyAuth", "0"},
          {"WebProxyUserName", older},
          {"WebProxyPassword", older}}},
        {"proxy switched off keeps the older address",
         2,
         0,
         "proxy.example",
         3128,
         1,
         "bob",
         "pw",
         {{"UseWebProxy", "0"},
          {"WebProxyURL", older},
          {"UseWebProxyAuth", older},
          {"WebProxyUserName", older},
          {"WebProxyPassword", older}}},
        {"proxy with authentication",
         0,
         1,
         "10.0.0.1",
         3128,
         1,
         "bob",
         "secret",
         {{"UseWebProxy", "1"},
          {"WebProxyURL", "10.0.0.1:3128"},
          {"UseWebProxyAuth", "1"},
          {"WebProxyUserName", "bob"},
          {"WebProxyPassword", scrambledBytes("secret")}}},
        {"empty name and password are empty values",
         0,
         1,
         "",
         1,
         1,
         "",
         "",
         {{"UseWebProxy", "1"},
          {"WebProxyURL", ":1"},
          {"UseWebProxyAuth", "1"},
          {"WebProxyUserName", ""},
          {"WebProxyPassword", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        // Besides planting the markers, this creates the Software key again, without which the
        // save would write nothing.
        for (const auto& value : c.after)
            ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, Preferences,
                                       value.first, REG_SZ, older));
        ConnectionSettings settings = defaults();
        settings.ConnectionType = c.type;
        settings.UseWebProxy = c.proxy;
        std::strcpy(settings.WebProxyURL, c.host);
        settings.WebProxyPort = c.port;
        settings.UseWebProxyAuth = c.auth;
        std::strcpy(settings.WebProxyUserName, c.user);
        std::strcpy(settings.WebProxyPassword, c.password);
        // All seven fields are filled in, including those the case expects to be skipped, so a
        // marker that survives shows that the save passed over a real value.
        saveConnectionSettings(settings);

        // The save must not leave its scrambled bytes in the caller's struct: a second save would
        // then scramble them again and store a password the player can't read.
        EXPECT_STREQ(settings.WebProxyPassword, c.password)
            << "the field stays plain";
        // The type has no condition on the proxy flags, so it is checked for every case.
        StoredValue type =
            readStoredValue(HKEY_CURRENT_USER, Product, "ConnectionType");
        EXPECT_EQ(type.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(type.bytes, dword(static_cast<DWORD>(c.type)));
        for (const auto& value : c.after) {
            SCOPED_TRACE(value.first);
            StoredValue stored =
                readStoredValue(HKEY_CURRENT_USER, Preferences, value.first);
            EXPECT_TRUE(stored.found);
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
            // The comparison covers the length as well: "1" has to be stored as a single byte, and
            // a closing NUL would make it differ.
            EXPECT_EQ(stored.bytes, value.second) << "no NUL is stored";
        }
    }
}

TEST_F(ConnectionSettingsTest, UnchosenTypeIsStoredAsAllBitsSet) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
    // Any value will do here; it brings the Software key back so that the save has a place to
    // write.
    ASSERT_TRUE(
        setStoredValue(HKEY_CURRENT_USER, "Software", "probe", REG_SZ, ""));
    ConnectionSettings settings = defaults();
    saveConnectionSettings(settings);
    // The default type -1 becomes the bytes FF FF FF FF. As that is outside 0 to 2, a later load
    // gives -1 again.
    EXPECT_EQ(
        readStoredValue(HKEY_CURRENT_USER, Product, "ConnectionType").bytes,
        dword(0xFFFFFFFF));
    EXPECT_EQ(
        readStoredValue(HKEY_CURRENT_USER, Preferences, "UseWebProxy").bytes,
        "0");
}

// The save must not create the Software key itself; it creates its own keys only below an existing
// one.
TEST_F(ConnectionSettingsTest, SaveWithoutSoftwareKeyWritesNothing) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
    ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, "Software"));
    ConnectionSettings settings = defaults();
    // A chosen type makes sure that there is something worth writing, so the missing key is what
    // stops the save.
    settings.ConnectionType = 1;
    saveConnectionSettings(settings);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software"));
}

// Unscrambling may flip a character's high bit, so the loaded password can differ from what the
// user typed. What counts is that saving it again gives the player the same bytes.
TEST_F(ConnectionSettingsTest, PasswordLoadedAndSavedKeepsItsExactBytes) {
    std::string everyByte;
    for (int b = 0x80; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
    // Every byte here is 0x80 or more, as in any password the scramble produces. The set spans the
    // edges of that range, all its values in a row and the longest password that fits.
    const std::vector<std::string> storedPasswords = {
        scrambledBytes("secret"),
        scrambledBytes("Pa55w0rd"),
        "\x80",
        "\xff\xfe\xfd",
        everyByte,
        std::string(1023, '\xa5')};
    for (const std::string& password : storedPasswords) {
        SCOPED_TRACE(password.size());
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        // Both flags have to be on, because a save skips the password otherwise. The old bytes
        // would then still be in the registry and the check below would pass without testing
        // anything.
        store({{Product, "ConnectionType", REG_DWORD, dword(1)},
               {Preferences, "UseWebProxy", REG_SZ, "1"},
               {Preferences, "WebProxyURL", REG_SZ, "proxy.example:3128"},
               {Preferences, "UseWebProxyAuth", REG_SZ, "1"},
               {Preferences, "WebProxyUserName", REG_SZ, "alice"},
               {Preferences, "WebProxyPassword", REG_SZ, password}});
        ConnectionSettings settings = defaults();
        loadConnectionSettings(settings);
        // Stops the test if the password was refused or was cut by a NUL, before the save puts a
        // shorter one in its place.
        ASSERT_EQ(std::strlen(settings.WebProxyPassword), password.size());
        saveConnectionSettings(settings);
        StoredValue after =
            readStoredValue(HKEY_CURRENT_USER, Preferences, "WebProxyPassword");
        // Compared as a plain condition so that a failure doesn't print the password; the next
        // check gives just its length.
        EXPECT_TRUE(after.bytes == password) << "stored password changed";
        EXPECT_EQ(after.bytes.size(), password.size());
    }
}
