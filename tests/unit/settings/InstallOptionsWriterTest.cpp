// The install options' writers under Wine: the ".url" files the shell's
// Internet Shortcut object saves, and the preference values as stored.
#include "settings/InstallOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsDocuments.h"
#include "WineScratch.h"
#include "core/ChangeRecorder.h"
#include "core/RegistryKey.h"
#include "core/MessageBoxes.h"

namespace {

// Used below HKEY_CURRENT_USER to seed, open and read back, so the three steps must share this one
// path. The fixture has moved that root into the test's own key by then.
constexpr char PreferencesPath[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

// Takes the place of real message boxes, which would stop the run until someone clicked. A box is
// kept as "caption|text" and answered with IDOK, so a test can demand that none was shown.
class RecordingSink : public MessageBoxes {
public:
    int show(HWND, const char* text, const char* caption, UINT) override {
        boxes.push_back(std::string(caption) + "|" + text);
        return IDOK;
    }
    std::vector<std::string> boxes;
};

// The address the file names: the "URL" key of its InternetShortcut section.
std::string urlOf(const std::string& file) {
    char url[1024] = {};
    GetPrivateProfileStringA("InternetShortcut", "URL", "<none>", url,
                             sizeof url, file.c_str());
    return url;
}

class InstallOptionsWriterTest : public WineSettingsTest {
protected:
    // The notice points at the fixture's own sink, so it must not be used after the test ends.
    // Every test gets a new fixture and starts with no boxes, but the cases looped over inside one
    // test share the sink.
    ShortcutNotice notice() {
        ShortcutNotice n;
        n.boxes = &sink;
        n.text = "set_path";
        n.caption = "misc_title";
        return n;
    }
    RecordingSink sink;
};

}  // namespace

TEST_F(InstallOptionsWriterTest, WritesAnInternetShortcutFile) {
    const std::string file = scratch().file("Nuvex Music.url");
    const std::string address =
        std::string(InstallOptions::redirectBase()) +
        "redirect.php3?category=nuvex&url=music.nuvex.example";
    HRESULT result = InstallOptions::writeInternetShortcut(
        address.c_str(), file.c_str(), notice());
    ASSERT_EQ(result, S_OK);
    ASSERT_TRUE(fileExists(file));
    // Read as raw bytes, because the checks below depend on the exact line ends.
    std::string content = readWholeFile(file);
    // Position 0 means that nothing, not even a byte order mark, may stand before the section
    // header.
    EXPECT_EQ(content.find("[InternetShortcut]"), 0u) << content;
    // The line ends on both sides pin the whole line: a longer key that merely ends in "URL" would
    // not match, nor would an address with something added behind it.
    EXPECT_NE(content.find("\r\nURL=" + address + "\r\n"), std::string::npos)
        << content;
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(InstallOptionsWriterTest, RefusesAPathTheShellCannotTake) {
    // The name alone has 300 + 4 = 304 characters, already past MAX_PATH (260) before the
    // directory is put in front.
    const std::string file = scratch().file(std::string(300, 'p') + ".url");
    HRESULT result = InstallOptions::writeInternetShortcut(
        "x.example", file.c_str(), notice());
    // Which failure code comes back is left open; what counts is that the call reports one and
    // leaves no file.
    EXPECT_TRUE(FAILED(result));
    EXPECT_FALSE(fileExists(file));
}

TEST_F(InstallOptionsWriterTest, CreatesOneShortcutPerLink) {
    struct Case {
        const char* name;
        std::string document;
        std::vector<std::pair<std::string, std::string>> files;  // name, url
    };
    const std::string base = InstallOptions::redirectBase();
    // The "Same.url" case shows how an address is built from a bare link: href "second.example"
    // becomes the base plus "redirect.php3?url=second.example". The expected skins address holds a
    // second "?" as it is, so no escaping is expected.
    const std::vector<Case> cases = {
        {"carried document",
         readSourceFile(CarriedOptions),
         {{"Nuvex Music.url",
           base + "redirect.php3?category=nuvex&url=music.nuvex.example"}}},
        {"every option on",
         readSourceFile(AllOnOptions),
         {{"Nuvex Music.url",
           base + "redirect.php3?category=nuvex&url=music.nuvex.example"},
          {"Lyrenta Skins.url",
           base + "redirect.php3?url=skins.lyrenta.example/gallery?sort=new"}}},
        {"the second of two equal names wins",
         "<InstallOptions>"
         "<InstallLink filename=\"Same.url\" href=\"first.example\"/>"
         "<InstallLink filename=\"Same.url\" href=\"second.example\"/>"
         "</InstallOptions>",
         {{"Same.url", base + "redirect.php3?url=second.example"}}},
        {"no document", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case goes into the name, "links_0", "links_1" and so on, so files of
        // one case cannot be counted in the next. The subtraction works because c is a reference
        // into the vector; a copy would break it.
        ScratchDirectory directory(std::string("links_") +
                                   std::to_string(&c - cases.data()));
        ASSERT_TRUE(directory.created());
        auto options = optionsFromText(c.document);
        options->createInstallLinks(directory.path().c_str(), notice());

        WIN32_FIND_DATAA found;
        // With no match the search fails, which is the expected way to a count of 0 for the case
        // without a document.
        HANDLE search = FindFirstFileA(directory.file("*.url").c_str(), &found);
        size_t count = 0;
        if (search != INVALID_HANDLE_VALUE) {
            // The first match has already arrived with FindFirstFileA, so it is counted before
            // asking for the next.
            do ++count;
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // The count catches files nobody asked for, which the loop below would miss. For two links
        // named "Same.url" it must be 1.
        EXPECT_EQ(count, c.files.size());
        for (const auto& file : c.files)
            EXPECT_EQ(urlOf(directory.file(file.first)), file.second)
                << file.first;
        EXPECT_TRUE(sink.boxes.empty());
    }
}

TEST_F(InstallOptionsWriterTest, PreferencesAsStored) {
    struct Case {
        const char* name;
        // A path below the source root here, not the XML text itself as in the test above.
        const char* document;
        // Value -> stored bytes; null bytes: the value must be missing.
        std::vector<std::pair<const char*, const char*>> values;
    };
    // Read these rows against the two values seeded below, LoadPlaylist "1" and WindowState "0".
    // LoadPlaylist "0" in the settings case must have replaced the seed, while WindowState "0" is
    // the seed left standing.
    const std::vector<Case> cases = {
        {"every option on",
         AllOnOptions,
         {{"CurrentSkin", "C:\\Program Files\\Lyrenta\\Nebula.lgf"},
          {"WindowState", "2"},
          {"VisNumber", "3"},
          {"distrover", "Lyrenta Test Edition"},
          {"LoadPlaylist", "1"}}},
        {"settings replace the worker's values",
         SettingsOptions,
         {{"CurrentSkin", "custom.lgf"},
          {"WindowState", "0"},  // the worker's: "10" is not written
          {"VisNumber", nullptr},
          {"distrover", "Settings Edition"},
          {"LoadPlaylist", "0"},
          {"EmptyValue", ""}}},
        {"carried document",
         CarriedOptions,
         {{"distrover", "original"},
          {"CurrentSkin", nullptr},
          {"WindowState", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case stored; otherwise a value expected to be missing could be
        // left over from it. This has to come before the key is created again.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        // What the worker wrote just before.
        RegistryKey key;
        ASSERT_EQ(key.create(HKEY_CURRENT_USER, PreferencesPath),
                  ERROR_SUCCESS);
        key.setString("LoadPlaylist", "1", RegistryText::WithTerminator);
        key.setString("WindowState", "0", RegistryText::WithTerminator);

        auto options = optionsFromFile(c.document);
        RecordedKey preferences(nullptr);
        // Opened, not created, so the key seeded above must already exist.
        ASSERT_EQ(preferences.open(HKEY_CURRENT_USER, PreferencesPath),
                  ERROR_SUCCESS);
        options->writePlayerPreferences(preferences,
                                        "C:\\Program Files\\Lyrenta");
        for (const auto& value : c.values) {
            SCOPED_TRACE(value.first);
            StoredValue stored = readStoredValue(HKEY_CURRENT_USER,
                                                 PreferencesPath, value.first);
            EXPECT_EQ(stored.found, value.second != nullptr);
            // A value that must be missing has no type or bytes to compare.
            if (value.second == nullptr) continue;
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(stored.bytes, withNul(value.second))
                << "stored with its NUL";
        }
    }
}

TEST_F(InstallOptionsWriterTest, WithoutDocumentNothingIsWritten) {
    RegistryKey key;
    ASSERT_EQ(key.create(HKEY_CURRENT_USER, PreferencesPath), ERROR_SUCCESS);
    // Well-formed XML, but its root element is not InstallOptions, so it must count as no
    // document.
    auto options = optionsFromText("<Other/>");
    RecordedKey preferences(nullptr);
    ASSERT_EQ(preferences.open(HKEY_CURRENT_USER, PreferencesPath),
              ERROR_SUCCESS);
    options->writePlayerPreferences(preferences, "C:\\Lyrenta");
    // The query's result is not checked, so the start value must differ from the expected 0: a
    // failed query leaves 99 and the test fails.
    DWORD values = 99;
    RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(values, 0u);
}
