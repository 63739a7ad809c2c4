// File type registration against the real (redirected) HKEY_CLASSES_ROOT:
// the ProgIDs, which extensions a mask associates, what is kept of the
// previous handler, and the audio CD play command.

#include "install/FileAssociations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/install/InstallTestKit.h"

namespace {

constexpr char Player[] = "C:\\Program Files\\Lyrenta\\Lyrenta.exe";
const std::string OpenCommand =
    "\"C:\\Program Files\\Lyrenta\\Lyrenta.exe\" \"%1\"";

// Missing or wrongly typed values are reported with their path but don't stop the test, and the
// bytes are returned as read. No NUL is added or cut here: the class values are expected without
// one, while the capability values are compared through withNul.
std::string defaultText(const char* path) {
    StoredValue value = readStoredValue(HKEY_CLASSES_ROOT, path, nullptr);
    EXPECT_TRUE(value.found) << path;
    EXPECT_EQ(DWORD(REG_SZ), value.type) << path;
    return value.bytes;
}

// Relative to HKEY_LOCAL_MACHINE. It is also the exact data expected in RegisteredApplications, so
// it must not name the root.
constexpr char Capabilities[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities";
constexpr char CapabilityAssociations[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities\\FileAssociations";

// The names and values of a key, in the registry's order.
std::vector<std::pair<std::string, StoredValue>> valuesOf(HKEY root,
                                                          const char* path) {
    std::vector<std::pair<std::string, StoredValue>> values;
    HKEY key;
    // A key that can't be opened gives an empty list, the same as a key without values. The skin
    // check below relies on this, as .lgf may have no OpenWithProgids key at all.
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // RegEnumValueA overwrites this with the length of the name it found, so it is set again
        // on each pass. Left at 4 after ".mp3", it would offer room for three characters and the
        // NUL, and another name of four would end the loop.
        DWORD length = sizeof name;
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        values.emplace_back(name, readStoredValue(root, path, name));
    }
    RegCloseKey(key);
    return values;
}

const std::vector<std::string> AllExtensions = {
    ".saf", ".mp3", ".mp2", ".mp1", ".wav", ".ogg", ".mod", ".xm", ".it",
    ".s3m", ".669", ".cda", ".wma", ".wax", ".pls", ".m3u", ".lgf"};

class FileAssociationsTest : public InstallTest {
protected:
    EnglishCatalog catalog;
};

TEST_F(FileAssociationsTest, ProgIdsCarryTypeNamesIconsAndQuotedCommands) {
    // An older layout below the verbs goes.
    ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT,
                               "Lyrenta.File\\shell\\Play\\ddeexec", nullptr,
                               REG_SZ, "stale"));
    registerProgIds(Player, catalog.get());

    EXPECT_EQ("Lyrenta File", defaultText("Lyrenta.File"));
    EXPECT_EQ(std::string(Player) + ",3",
              defaultText("Lyrenta.File\\DefaultIcon"));
    // The default value of the shell key names the verb that a double click runs: Open for files,
    // Play for playlists.
    EXPECT_EQ("Open", defaultText("Lyrenta.File\\shell"));
    EXPECT_EQ(OpenCommand, defaultText("Lyrenta.File\\shell\\Play\\command"));
    EXPECT_EQ(OpenCommand, defaultText("Lyrenta.File\\shell\\Open\\command"));
    // The shell takes a ddeexec key beside the command as a DDE request to send to the program, so
    // a stale one would change what Play does.
    EXPECT_FALSE(
        keyExists(HKEY_CLASSES_ROOT, "Lyrenta.File\\shell\\Play\\ddeexec"));

    EXPECT_EQ("Lyrenta Playlist", defaultText("Lyrenta.PlayList"));
    EXPECT_EQ(std::string(Player) + ",4",
              defaultText("Lyrenta.PlayList\\DefaultIcon"));
    EXPECT_EQ("Play", defaultText("Lyrenta.PlayList\\shell"));
    EXPECT_EQ(OpenCommand,
              defaultText("Lyrenta.PlayList\\shell\\Play\\command"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.PlayList\\shell\\Open"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.Skin"));
}

struct MaskCase {
    const char* name;
    uint32_t mask;
    // Every extension that must have a key afterwards. .lgf belongs in each list, even for mask 0,
    // as it is associated whatever the mask.
    std::vector<std::string> associated;
};

class FileTypeMaskTest : public FileAssociationsTest,
                         public ::testing::WithParamInterface<MaskCase> {};

TEST_P(FileTypeMaskTest, MaskChoosesTheExtensions) {
    const MaskCase& c = GetParam();
    // A foreign command is there before the call, so the check near the end can tell a replaced
    // command from one left alone. It also creates the AudioCD key, which registerCdAutoplay has
    // to find before it writes a command.
    ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT,
                               "AudioCD\\shell\\play\\command", nullptr, REG_SZ,
                               "cdplayer.exe %1"));
    registerFileTypes(c.mask, Player, catalog.get());

    for (const std::string& extension : AllExtensions) {
        bool expected = std::find(c.associated.begin(), c.associated.end(),
                                  extension) != c.associated.end();
        EXPECT_EQ(expected, keyExists(HKEY_CLASSES_ROOT, extension.c_str()))
            << extension;
        if (!expected) continue;
        const char* progId = extension == ".pls" || extension == ".m3u"
                                 ? "Lyrenta.PlayList"
                             : extension == ".lgf" ? "Lyrenta.Skin"
                                                   : "Lyrenta.File";
        EXPECT_EQ(progId, defaultText(extension.c_str())) << extension;
        // "Open with" lists the player's ProgID (REG_NONE, no data); the
        // skins' ProgID is the player's own to register.
        const auto openWith = valuesOf(
            HKEY_CLASSES_ROOT, (extension + "\\OpenWithProgids").c_str());
        if (extension == ".lgf") {
            EXPECT_TRUE(openWith.empty());
        } else {
            ASSERT_EQ(1u, openWith.size()) << extension;
            EXPECT_EQ(progId, openWith[0].first);
            EXPECT_EQ(DWORD(REG_NONE), openWith[0].second.type);
            EXPECT_EQ("", openWith[0].second.bytes);
        }
    }
    // Default Apps (Windows 10 and 11) finds the player through
    // RegisteredApplications; its FileAssociations name every associated
    // type but the skins, each as a REG_SZ with its NUL.
    StoredValue registered = readStoredValue(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications", "Lyrenta");
    EXPECT_EQ(DWORD(REG_SZ), registered.type);
    EXPECT_EQ(withNul(Capabilities), registered.bytes);
    EXPECT_EQ(
        withNul("Lyrenta"),
        readStoredValue(HKEY_LOCAL_MACHINE, Capabilities, "ApplicationName")
            .bytes);
    EXPECT_EQ(
        withNul(std::string(Player) + ",0"),
        readStoredValue(HKEY_LOCAL_MACHINE, Capabilities, "ApplicationIcon")
            .bytes);
    EXPECT_TRUE(readStoredValue(HKEY_LOCAL_MACHINE, Capabilities,
                                "ApplicationDescription")
                    .found);
    std::vector<std::string> capable;
    for (const auto& value :
         valuesOf(HKEY_LOCAL_MACHINE, CapabilityAssociations)) {
        const std::string& extension = value.first;
        capable.push_back(extension);
        EXPECT_EQ(DWORD(REG_SZ), value.second.type) << extension;
        // The expected data is read back from the extension's own class key, so the capability
        // list and the class registration must name the same ProgID. defaultText gives it without
        // the NUL that the capability value carries.
        EXPECT_EQ(withNul(defaultText(extension.c_str())), value.second.bytes)
            << extension;
    }
    std::vector<std::string> expectedCapable;
    for (const std::string& extension : c.associated)
        if (extension != ".lgf") expectedCapable.push_back(extension);
    // Enumeration follows the registry's order and the case its own, so both are sorted. Comparing
    // whole lists catches a surplus extension as well as a missing one.
    std::sort(capable.begin(), capable.end());
    std::sort(expectedCapable.begin(), expectedCapable.end());
    EXPECT_EQ(expectedCapable, capable);
    // Of the four masks only 0x187F has this bit: 0x4F is 0100 1111 and 0x1820 ends in 0010 0000.
    // For the others the foreign command must still stand.
    bool autoplay = (c.mask & 0x10) != 0;
    EXPECT_EQ(autoplay ? "\"C:\\Program Files\\Lyrenta\\Lyrenta.exe\" "
                         "/cdinsert %1"
                       : "cdplayer.exe %1",
              defaultText("AudioCD\\shell\\play\\command"));
    // Both ProgIDs whatever the mask.
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.File"));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.PlayList"));
}

// 0x4F and 0x1820 share no bit, and together with 0x10 they make 0x187F. The lists follow suit:
// Default has 13 entries and OptionalOnes 5, with only .lgf in both, which gives the 17 of
// AllExtensions.
INSTANTIATE_TEST_SUITE_P(
    Masks, FileTypeMaskTest,
    ::testing::Values(
        MaskCase{"Default",
                 0x4F,
                 {".mp3", ".mp2", ".mp1", ".wav", ".mod", ".xm", ".it", ".s3m",
                  ".669", ".cda", ".pls", ".m3u", ".lgf"}},
        MaskCase{"Nothing", 0, {".lgf"}},
        MaskCase{"Everything", 0x187F, AllExtensions},
        MaskCase{
            "OptionalOnes", 0x1820, {".saf", ".ogg", ".wma", ".wax", ".lgf"}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) {
        return std::string(info.param.name);
    });

struct PreviousCase {
    const char* name;
    DWORD type;            // REG_NONE: no default value at all
    std::string previous;  // stored bytes of the default value
    bool hasOld;           // "Lyrenta_Old" existed before
    std::string old;       // ... with these bytes
    bool expectOld;        // "Lyrenta_Old" afterwards
    std::string expectedOld;
};

class PreviousHandlerTest : public FileAssociationsTest,
                            public ::testing::WithParamInterface<PreviousCase> {
};

TEST_P(PreviousHandlerTest, PreviousHandlerIsKeptOnce) {
    const PreviousCase& c = GetParam();
    // REG_NONE writes nothing, so without an old record the .mp3 key does not exist when the
    // association starts.
    if (c.type != REG_NONE) {
        ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT, ".mp3", nullptr, c.type,
                                   c.previous));
    }
    if (c.hasOld) {
        ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT, ".mp3", "Lyrenta_Old",
                                   REG_SZ, c.old));
    }
    // With and without the leading dot: the same key.
    associateExtension("mp3");
    // The second call finds the player's own ProgID as the handler and must not record it. In the
    // Foreign case the first call keeps "OtherPlayer.mp3"; if the second recorded as well, that
    // name would be lost to "Lyrenta.File".
    associateExtension(".mp3");

    EXPECT_EQ("Lyrenta.File", defaultText(".mp3"));
    StoredValue old = readStoredValue(HKEY_CLASSES_ROOT, ".mp3", "Lyrenta_Old");
    EXPECT_EQ(c.expectOld, old.found);
    if (c.expectOld) {
        EXPECT_EQ(DWORD(REG_SZ), old.type);
        EXPECT_EQ(c.expectedOld, old.bytes);
    }
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, ".mp3\\mp3"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "..mp3"));
}

// Too long to be recorded: the last case expects the earlier record to stand, rather than a name
// cut to fit, which would point to no handler.
const std::string LongHandler(300, 'h');

// A foreign string replaces an older record, and an empty one is recorded as empty. Not recorded
// are the player's own ProgID, in whatever case ("LYRENTA.FILE"), a value that is no string and
// one that is too long. The length 6 in ForeignWithNul keeps the NUL that a plain literal would
// lose; the record must hold just the five letters of "Other".
INSTANTIATE_TEST_SUITE_P(
    Handlers, PreviousHandlerTest,
    ::testing::Values(
        PreviousCase{"NoKey", REG_NONE, "", false, "", false, ""},
        PreviousCase{"Foreign", REG_SZ, "OtherPlayer.mp3", false, "", true,
                     "OtherPlayer.mp3"},
        PreviousCase{"ForeignWithNul", REG_SZ, std::string("Other\0", 6), false,
                     "", true, "Other"},
        PreviousCase{"ForeignReplacesOlderRecord", REG_SZ, "Newer.mp3", true,
                     "Older.mp3", true, "Newer.mp3"},
        PreviousCase{"ReinstallationKeepsRecord", REG_SZ, "LYRENTA.FILE", true,
                     "OtherPlayer.mp3", true, "OtherPlayer.mp3"},
        PreviousCase{"EmptyIsRecordedEmpty", REG_SZ, "", false, "", true, ""},
        PreviousCase{"NotAStringIsNotRecorded", REG_BINARY, "Binary", false, "",
                     false, ""},
        PreviousCase{"TooLongIsNotRecordedCut", REG_SZ, LongHandler, true,
                     "Earlier.mp3", true, "Earlier.mp3"}),
    [](const ::testing::TestParamInfo<PreviousCase>& info) {
        return std::string(info.param.name);
    });

struct AutoplayCase {
    const char* name;
    // Must be true for a case with a command: writing the command creates the AudioCD key as well,
    // and the test would then fail looking for its absence.
    bool audioCdKey;
    const char* command;      // null: no play command yet
    const char* expectedOld;  // null: no "oldcommand"
};

class CdAutoplayTest : public FileAssociationsTest,
                       public ::testing::WithParamInterface<AutoplayCase> {};

TEST_P(CdAutoplayTest, PlayCommandAndTheOneItReplaced) {
    const AutoplayCase& c = GetParam();
    // The marker makes the key exist without a shell key below it, which is the state NoCommandYet
    // needs.
    if (c.audioCdKey) {
        ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT, "AudioCD", "marker",
                                   REG_SZ, "x"));
    }
    if (c.command != nullptr) {
        ASSERT_TRUE(setStoredValue(HKEY_CLASSES_ROOT,
                                   "AudioCD\\shell\\play\\command", nullptr,
                                   REG_SZ, c.command));
    }
    registerCdAutoplay(Player);

    if (!c.audioCdKey) {
        EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "AudioCD"));
        return;
    }
    EXPECT_EQ("\"C:\\Program Files\\Lyrenta\\Lyrenta.exe\" /cdinsert %1",
              defaultText("AudioCD\\shell\\play\\command"));
    StoredValue old = readStoredValue(
        HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\oldcommand", nullptr);
    EXPECT_EQ(c.expectedOld != nullptr, old.found);
    if (c.expectedOld != nullptr) {
        EXPECT_EQ(c.expectedOld, old.bytes);
    }
}

// PlayerCommandNotKept uses another folder and upper case, so comparing with the Player path is
// not enough to recognise the player's command. Keeping it would make "oldcommand" lead back to
// the player itself.
INSTANTIATE_TEST_SUITE_P(
    AudioCd, CdAutoplayTest,
    ::testing::Values(AutoplayCase{"NoAudioCdKey", false, nullptr, nullptr},
                      AutoplayCase{"ForeignCommandKept", true,
                                   "cdplayer.exe /play %1",
                                   "cdplayer.exe /play %1"},
                      AutoplayCase{"PlayerCommandNotKept", true,
                                   "\"D:\\Old\\LYRENTA.EXE\" /cdinsert %1",
                                   nullptr},
                      AutoplayCase{"NoCommandYet", true, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<AutoplayCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
