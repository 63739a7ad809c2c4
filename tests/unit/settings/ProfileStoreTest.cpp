// ProfileStore against the real registry (roots redirected per test) and the
// real private-profile functions (ini files in a scratch directory).
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WineScratch.h"
#include "settings/RegistryNames.h"

namespace {

constexpr char Section[] = "General Preferences 0.80";
constexpr char Key[] = "LyrentaPath";
// Ends in the same text as Section, because a section is stored as a subkey of the product key.
// Change the two together.
constexpr char MirrorPath[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

class ProfileStoreTest : public WineSettingsTest {
protected:
    std::string ini() const { return scratch().file("lyrenta.ini"); }
    // Differs from ini() only in the case of the file name; the directory part is the same.
    std::string upperIni() const { return scratch().path() + "\\LYRENTA.INI"; }
    std::string otherIni() const { return scratch().file("other.ini"); }

    void writeIni(const std::string& file, const char* value) {
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(
            WritePrivateProfileStringA(Section, Key, value, file.c_str()));
        // With all three names null the call writes the cached file out, so later reads find the
        // value on disk.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    }
    std::string readIni(const std::string& file) {
        char buffer[512];
        GetPrivateProfileStringA(Section, Key, "<none>", buffer, sizeof buffer,
                                 file.c_str());
        return buffer;
    }
    StoredValue mirrored() {
        return readStoredValue(HKEY_CURRENT_USER, MirrorPath, Key);
    }
};

// One read with the state before and after it. Type and bytes of the registry value are used only
// if inRegistry is set; a value that appears through copying is expected as REG_SZ.
struct ReadCase {
    const char* name;
    bool inRegistry;
    DWORD registryType;
    std::string registryBytes;
    const char* iniValue;  // null: the ini file has no such key
    const char* defaultText;
    uint32_t capacity;
    std::string expected;
    bool registryAfter;  // false: the value is still missing afterwards
    std::string registryBytesAfter;
};

const std::vector<ReadCase>& readCases() {
    // The buffer size decides several rows. With capacity 8, "abcdefgh" from the ini file is cut
    // to "abcdefg" and not copied, while "abcdef" is. "0123456789" with its NUL needs 11 bytes, so
    // the read falls back to the ini file's "abc" and the registry keeps the longer value.
    static const std::vector<ReadCase> cases = {
        {"registry wins over the ini file", true, REG_SZ,
         withNul("C:\\FromRegistry"), "C:\\FromIni", "D", 260,
         "C:\\FromRegistry", true, withNul("C:\\FromRegistry")},
        {"empty registry value still wins", true, REG_SZ, withNul(""),
         "C:\\FromIni", "D", 260, "", true, withNul("")},
        {"registry text stored without NUL", true, REG_SZ, "abcdefg",
         "C:\\FromIni", "D", 8, "abcdefg", true, "abcdefg"},
        {"registry value of another type is text", true, REG_BINARY, "bin",
         "C:\\FromIni", "D", 260, "bin", true, "bin"},
        {"ini value is copied into the registry", false, REG_SZ, "",
         "C:\\FromIni", "D", 260, "C:\\FromIni", true, withNul("C:\\FromIni")},
        {"ini value equal to the default is not copied", false, REG_SZ, "", "D",
         "D", 260, "D", false, ""},
        {"ini value differing from the default in case is copied", false,
         REG_SZ, "", "d", "D", 260, "d", true, withNul("d")},
        {"missing ini key gives the default, not copied", false, REG_SZ, "",
         nullptr, "C:\\Program Files\\Lyrenta", 260,
         "C:\\Program Files\\Lyrenta", false, ""},
        {"empty ini value is not copied", false, REG_SZ, "", "", "D", 260, "",
         false, ""},
        {"ini value that fills the buffer is cut and not copied", false, REG_SZ,
         "", "abcdefgh", "D", 8, "abcdefg", false, ""},
        {"ini value one short of full is copied", false, REG_SZ, "", "abcdef",
         "D", 8, "abcdef", true, withNul("abcdef")},
        // Falls to the ini file, but the player's longer value stays.
        {"registry value too large for the buffer", true, REG_SZ,
         withNul("0123456789"), "abc", "D", 8, "abc", true,
         withNul("0123456789")},
        {"registry value without NUL filling the buffer", true, REG_SZ,
         "abcdefgh", "abc", "D", 8, "abc", true, "abcdefgh"},
    };
    return cases;
}

}  // namespace

TEST_F(ProfileStoreTest, ReadStringFollowsTheMirroringRules) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        // Registry and ini file are both emptied, as all rows use the same section and key. The
        // null key in the next call removes the whole section.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        WritePrivateProfileStringA(Section, nullptr, nullptr, ini().c_str());
        if (c.inRegistry) {
            ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, MirrorPath, Key,
                                       c.registryType, c.registryBytes));
        }
        if (c.iniValue != nullptr) writeIni(ini(), c.iniValue);

        // Made only after the tree was deleted: a store from before would hold a handle to a key
        // that is gone.
        ProfileStore store(ini().c_str(), RegKeyProduct, false);
        ASSERT_TRUE(store.hasRegistryKey());
        // The store is told c.capacity, not the real size. Text left without its NUL would run
        // into the 'X' filling and fail the comparison.
        std::vector<char> buffer(c.capacity + 8, 'X');
        uint32_t count =
            store.readString(Section, Key, c.defaultText, buffer.data(),
                             c.capacity, ini().c_str());
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        // The count leaves out the NUL, as the private-profile functions do.
        EXPECT_EQ(count, c.expected.size());

        StoredValue after = mirrored();
        EXPECT_EQ(after.found, c.registryAfter);
        if (c.registryAfter) {
            EXPECT_EQ(after.bytes, c.registryBytesAfter);
            // A value that was there keeps its type, so the REG_BINARY row must still be
            // REG_BINARY after being read as text.
            EXPECT_EQ(after.type, c.inRegistry ? c.registryType
                                               : static_cast<DWORD>(REG_SZ));
        }
        // Reading never writes the ini file.
        EXPECT_EQ(readIni(ini()), c.iniValue ? c.iniValue : "<none>");
    }
}

TEST_F(ProfileStoreTest, OnlyCallsNamingTheStoresFileAreMirrored) {
    struct Case {
        const char* name;
        std::string file;
        bool mirrored;
    };
    const std::vector<Case> cases = {
        {"same name", ini(), true},
        {"name in capitals", upperIni(), true},
        {"another file", otherIni(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        ProfileStore store(ini().c_str(), RegKeyProduct, false);
        EXPECT_EQ(store.mirrors(c.file.c_str()), c.mirrored);

        // Writing: a mirrored call goes to the registry alone.
        EXPECT_TRUE(store.writeString(Section, Key, "written", c.file.c_str()));
        StoredValue value = mirrored();
        EXPECT_EQ(value.found, c.mirrored);
        if (c.mirrored) {
            EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(value.bytes, withNul("written"));
        }
        // The write must land in one place only: a mirrored one leaves the ini file without the
        // key, any other reaches the file named in the call.
        EXPECT_EQ(readIni(c.file), c.mirrored ? "<none>" : "written");

        // Reading: the ini value of a mirrored call lands in the registry.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        // The first store's key went with the deleted tree, so a new store is needed to create it
        // again.
        ProfileStore fresh(ini().c_str(), RegKeyProduct, false);
        writeIni(c.file, "fromini");
        char buffer[64];
        EXPECT_EQ(fresh.readString(Section, Key, "D", buffer, sizeof buffer,
                                   c.file.c_str()),
                  7u);
        EXPECT_STREQ(buffer, "fromini");
        // "fromini" is read correctly in all three cases; only the copy in the registry tells
        // whether the call was mirrored.
        EXPECT_EQ(mirrored().found, c.mirrored);
        WritePrivateProfileStringA(Section, nullptr, nullptr, c.file.c_str());
    }
}

TEST_F(ProfileStoreTest, WritableStoreCreatesItsKey) {
    // Holds because the fixture starts the test on an empty root; it proves that the store made
    // the key.
    ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, RegKeyProduct));
    ProfileStore store(IniPlayerFile, RegKeyProduct, false);
    EXPECT_TRUE(store.hasRegistryKey());
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, RegKeyProduct));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, MirrorPath))
        << "section subkeys come with the first value";
}

TEST_F(ProfileStoreTest, ReadOnlyStoreWithoutKeyUsesTheIniFileAlone) {
    writeIni(ini(), "C:\\FromIni");
    ProfileStore store(ini().c_str(), RegKeyProduct, true);
    // Opened read-only, the store does not create a missing key, and without a key even its own
    // file is not mirrored.
    EXPECT_FALSE(store.hasRegistryKey());
    EXPECT_FALSE(store.mirrors(ini().c_str()));

    char buffer[260];
    EXPECT_EQ(store.readString(Section, Key, "D", buffer, sizeof buffer,
                               ini().c_str()),
              10u);
    EXPECT_STREQ(buffer, "C:\\FromIni");
    // Read-only concerns the registry: this write still succeeds and goes to the ini file.
    EXPECT_TRUE(
        store.writeString(Section, "Language", "deutsch", ini().c_str()));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, RegKeyProduct));
    char language[32];
    GetPrivateProfileStringA(Section, "Language", "", language, sizeof language,
                             ini().c_str());
    EXPECT_STREQ(language, "deutsch");
}

TEST_F(ProfileStoreTest, ReadOnlyStoreWithKeyReadsButNeverCopies) {
    // Creates the product key on the way, so the read-only store below finds one to open.
    ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, MirrorPath, "Language",
                               REG_SZ, withNul("dansk")));
    writeIni(ini(), "C:\\FromIni");
    ProfileStore store(ini().c_str(), RegKeyProduct, true);
    ASSERT_TRUE(store.hasRegistryKey());

    char buffer[260];
    store.readString(Section, "Language", "english", buffer, sizeof buffer,
                     ini().c_str());
    EXPECT_STREQ(buffer, "dansk");
    // This value has no registry entry, fits the buffer and differs from the default, so a
    // writable store would copy it. Here it must only be returned.
    store.readString(Section, Key, "D", buffer, sizeof buffer, ini().c_str());
    EXPECT_STREQ(buffer, "C:\\FromIni");
    EXPECT_FALSE(mirrored().found);
}

TEST_F(ProfileStoreTest, MirroredWriteOfNullValueFailsAndLeavesTheValue) {
    ProfileStore store(ini().c_str(), RegKeyProduct, false);
    ASSERT_TRUE(store.writeString(Section, Key, "kept", ini().c_str()));
    // For a real ini file a null value deletes the key. A mirrored call must fail instead and keep
    // "kept".
    EXPECT_FALSE(store.writeString(Section, Key, nullptr, ini().c_str()));
    EXPECT_EQ(mirrored().bytes, withNul("kept"));
}
