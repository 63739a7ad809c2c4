// Start-up's decisions without a window: the record's defaults with the
// registry roots redirected for each test, the skip of the finish page,
// readRegistryValue, and how the default browser is found and started.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "settings/InstallOptions.h"
#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"
#include "tests/gui/wizard/WizardTestKit.h"
#include "install/InstallChoices.h"
#include "core/OpenUrlInBrowser.h"
#include "core/RegistryValue.h"
#include "setup/Startup.h"
#include "ui/WizardFrame.h"

namespace {

// Each test feeds prepared input to one start-up function and compares what comes back, without
// creating any window. The defaults tests share a route: redirect both registry roots, write what
// the case needs, then have defaultsWith build the options, the profile and the choices. That
// order matters, since the defaults are read from the registry during the call. The remaining
// tests need no fixture and set up their own package, redirected root or fake shell. The options
// come from a small XML document whose Defaults element carries the given attributes, so an empty
// string means none are set.
std::unique_ptr<InstallOptions> optionsWith(const std::string& defaults) {
    const std::string document =
        "<InstallOptions><Defaults " + defaults + "/></InstallOptions>";
    return std::unique_ptr<InstallOptions>(
        new InstallOptions(reinterpret_cast<const uint8_t*>(document.data()),
                           uint32_t(document.size())));
}

// Both registry roots that start-up reads redirected to keys of their own;
// the player's store is made afterwards, over the redirected user root.
class StartupDefaultsTest : public ::testing::Test {
protected:
    // skipFinalPage is a global that one test below sets to true. It is cleared on both sides so
    // that no test inherits it and none leaves it set, even after a failed assertion.
    void SetUp() override { skipFinalPage = false; }
    void TearDown() override { skipFinalPage = false; }

    // Declared inside a test's loop, so each case gets its own pair of roots and nothing written
    // for one case is found by the next. The suffixes keep the two key names apart.
    struct Roots {
        explicit Roots(const std::string& name)
            : user(HKEY_CURRENT_USER, (name + "-hkcu").c_str()),
              machine(HKEY_LOCAL_MACHINE, (name + "-hklm").c_str()) {}
        // Asserted before any write: without the redirection, a value such as ProgramFilesDir
        // would be written to the machine's real registry.
        bool ok() const { return user.ok() && machine.ok(); }
        RedirectedRoot user;
        RedirectedRoot machine;
    };

    // Call it only while a Roots object is alive, and after the case's values are written.
    InstallChoices defaultsWith(const std::string& options) {
        ProfileStore profile(IniPlayerFile, RegKeyProduct, false);
        InstallChoices choices;
        // A field that setChoiceDefaults forgets keeps the 0xA5 pattern and fails its check
        // instead of passing as a lucky zero. The fill also gives padding bytes a known value,
        // which the memcmp of two results further down relies on.
        std::memset(static_cast<void*>(&choices), 0xA5, sizeof choices);
        // The temporary options object lives until this statement ends, so it covers the whole
        // call.
        setChoiceDefaults(choices, *optionsWith(options), profile, shell_);
        return choices;
    }

    FakeShell shell_;
};

// The order of precedence is stored path, shell folder, registry folder, fixed path. The first row
// gives both a shell and a registry folder to show that the shell wins. "\Lyrenta" is appended to
// a found folder, while a stored path is taken as it stands; the fixed path alone ends in a
// backslash.
TEST_F(StartupDefaultsTest,
       DestinationComesFromTheShellTheRegistryOrAFixedPath) {
    struct Case {
        const char* what;
        const char* shellFolder;     // "" : the shell knows none
        const char* registryFolder;  // null: no registry value
        const char* storedPath;      // null: nothing stored
        const char* expected;
    } cases[] = {
        {"shell", "C:\\Program Files", "D:\\Unused", nullptr,
         "C:\\Program Files\\Lyrenta"},
        {"registry", "", "D:\\Apps", nullptr, "D:\\Apps\\Lyrenta"},
        {"neither", "", nullptr, nullptr, "C:\\Program Files\\Lyrenta\\"},
        {"stored path wins", "C:\\Program Files", nullptr,
         "E:\\Media\\Lyrenta Player", "E:\\Media\\Lyrenta Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roots roots(c.what);
        ASSERT_TRUE(roots.ok());
        shell_.programFiles = c.shellFolder;
        if (c.registryFolder != nullptr) {
            ASSERT_TRUE(writeRegistryString(
                HKEY_LOCAL_MACHINE,
                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                "ProgramFilesDir", c.registryFolder));
        }
        if (c.storedPath != nullptr) {
            ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER,
                                            RegKeyPreferencesPath,
                                            RegValueLyrentaPath, c.storedPath));
        }
        EXPECT_STREQ(defaultsWith("").installDir, c.expected);
    }
}

// The base mask is 0x4F; wma adds 0x20 and saf adds 0x800, so both give 0x86F. Only "yes" counts,
// in either case: "true" and "1" leave the base mask unchanged.
TEST_F(StartupDefaultsTest, FileTypesFollowTheOptionsAndTheRestIsFixed) {
    struct Case {
        const char* options;
        uint32_t mask;
    } cases[] = {
        {"", 0x4F},
        {"wma=\"yes\"", 0x6F},
        {"wma=\"YES\" saf=\"yes\"", 0x86F},
        {"saf=\"yes\"", 0x84F},
        {"wma=\"true\" saf=\"1\"", 0x4F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Roots roots(std::string("types") + c.options);
        ASSERT_TRUE(roots.ok());
        InstallChoices choices = defaultsWith(c.options);
        EXPECT_EQ(choices.fileTypeMask, c.mask);
        EXPECT_EQ(choices.shortcutMask, 3u);
        EXPECT_FALSE(choices.finished);
        EXPECT_TRUE(choices.runPlayer);
        EXPECT_FALSE(choices.showInfo);
        EXPECT_EQ(choices.currentPage, 0);
        for (HWND page : choices.pageWindows) EXPECT_EQ(page, nullptr);
        EXPECT_EQ(choices.connection.ConnectionType, 0);
        EXPECT_EQ(choices.connection.UseWebProxy, 0);
        EXPECT_EQ(choices.connection.WebProxyPort, 8080u);
        EXPECT_EQ(choices.connection.UseWebProxyAuth, 0);
        EXPECT_STREQ(choices.connection.WebProxyURL, "");
        EXPECT_STREQ(choices.connection.WebProxyPassword, "");
    }
}

TEST_F(StartupDefaultsTest, SkippingTheFinishPageTurnsOffOnlyRunPlayer) {
    Roots roots("skip");
    ASSERT_TRUE(roots.ok());
    InstallChoices normal = defaultsWith("wma=\"yes\"");
    skipFinalPage = true;
    InstallChoices skipping = defaultsWith("wma=\"yes\"");
    EXPECT_TRUE(normal.runPlayer);
    EXPECT_FALSE(skipping.runPlayer);
    // With the one expected difference evened out, comparing the whole structure shows that the
    // flag changed no other field.
    skipping.runPlayer = normal.runPlayer;
    EXPECT_EQ(std::memcmp(&normal, &skipping, sizeof normal), 0);
}

// The switch is found as a substring, even inside a file path, but "/skip final" and the shortened
// "/skipfina" do not match. A package entry counts only when it is named exactly "/postinstall"; a
// file below that name does not.
TEST(SkipFinalPage, SwitchAnywhereInAnyCaseOrAPostInstallEntry) {
    TestPackage plain;
    plain.add("/postinstall/readme.txt", "companion");
    ASSERT_TRUE(plain.open());
    TestPackage postInstall;
    postInstall.add("/postinstall", "MZ");
    ASSERT_TRUE(postInstall.open());

    struct Case {
        const char* commandLine;
        const TestPackage& package;
        bool skip;
    } cases[] = {
        {"/skipfinal", plain, true},
        {"/SKIPFINAL", plain, true},
        {"-x /SkipFinalPage", plain, true},
        {"C:\\setups\\a/skipfinalb.txt", plain, true},
        {"", plain, false},
        {"/skip final", plain, false},
        {"/skipfina", plain, false},
        {"", postInstall, true},
        {"/other", postInstall, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decideSkipFinalPage(c.commandLine, *c.package.archive()),
                  c.skip)
            << "\"" << c.commandLine << "\"";
    }
}

// The last backslash separates key from value name, so a path ending in one reads the key's
// default value. A missing value, a value of another type and a buffer that is too small all give
// the same result, RegistryValueUnreadable.
TEST(ReadRegistryValue, ResultsForEachWayAValueCanBeMissing) {
    RedirectedRoot machine(HKEY_LOCAL_MACHINE, "readvalue");
    ASSERT_TRUE(machine.ok());
    ASSERT_TRUE(writeRegistryString(HKEY_LOCAL_MACHINE, "Tests\\Key", "Name",
                                    "C:\\Apps"));
    ASSERT_TRUE(
        writeRegistryString(HKEY_LOCAL_MACHINE, "Tests\\Key", "", "default"));
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Tests\\Key", 0, KEY_WRITE, &key),
        ERROR_SUCCESS);
    DWORD number = 7;
    RegSetValueExA(key, "Number", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);

    struct Case {
        const char* path;
        // "C:\Apps" needs 8 bytes with its terminator, so a capacity of 5 must fail.
        DWORD capacity;
        DWORD type;
        int result;
        const char* text;  // on success
    } cases[] = {
        {"Tests\\Key\\Name", 64, REG_SZ, RegistryValueRead, "C:\\Apps"},
        {"Tests\\Key\\", 64, REG_SZ, RegistryValueRead, "default"},
        {"NoBackslash", 64, REG_SZ, RegistryValueNoBackslash, nullptr},
        {"Tests\\Missing\\Name", 64, REG_SZ, RegistryValueNoKey, nullptr},
        {"Tests\\Key\\Missing", 64, REG_SZ, RegistryValueUnreadable, nullptr},
        {"Tests\\Key\\Number", 64, REG_SZ, RegistryValueUnreadable, nullptr},
        {"Tests\\Key\\Name", 5, REG_SZ, RegistryValueUnreadable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[64] = {};
        DWORD size = 0;
        EXPECT_EQ(readRegistryValue(c.path, buffer, c.capacity, &size,
                                    HKEY_LOCAL_MACHINE, c.type),
                  c.result);
        if (c.text != nullptr) {
            EXPECT_STREQ(buffer, c.text);
            // The reported size includes the terminating null: 8 for "C:\Apps".
            EXPECT_EQ(size, std::strlen(c.text) + 1);
        }
    }
    DWORD value = 0;
    // The size pointer may be null when the caller doesn't need the length.
    EXPECT_EQ(readRegistryValue("Tests\\Key\\Number", &value, sizeof value,
                                nullptr, HKEY_LOCAL_MACHINE, REG_DWORD),
              RegistryValueRead);
    EXPECT_EQ(value, 7u);
}

// A command that opens with a quote yields the text up to the closing quote. Otherwise the word
// ends at the first space outside quotes, and quotes in the middle of it are kept, as in the fifth
// row.
TEST(BrowserProgram, IsTheFirstWordOfTheCommandWithoutItsQuotes) {
    struct Case {
        const char* command;
        const char* program;
    } cases[] = {
        {"\"C:\\Program Files\\Browser\\b.exe\" -osint -url \"%1\"",
         "C:\\Program Files\\Browser\\b.exe"},
        {"C:\\Browser\\b.exe %1", "C:\\Browser\\b.exe"},
        {"C:\\Browser\\b.exe", "C:\\Browser\\b.exe"},
        {"\"C:\\Program Files\\b.exe\"", "C:\\Program Files\\b.exe"},
        {"C:\\Program\" \"Files\\b.exe -a", "C:\\Program\" \"Files\\b.exe"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserProgram(c.command), c.program) << c.command;
}

TEST(OpenUrlInBrowser, NeedsARegisteredBrowserThatStarts) {
    RedirectedRoot classes(HKEY_CLASSES_ROOT, "browser");
    ASSERT_TRUE(classes.ok());
    FakeShell shell;
    EXPECT_EQ(openUrlInBrowser(shell, "http://example.test/", false),
              OpenUrlNoBrowser);
    EXPECT_TRUE(shell.started.empty());

    ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT,
                                    "http\\shell\\open\\command", "",
                                    "\"C:\\Web\\browser.exe\" \"%1\""));
    // The fake shell records this refused attempt too, which is why two starts are counted below
    // and the successful one has index 1.
    shell.startsProcess = false;
    EXPECT_EQ(openUrlInBrowser(shell, "http://example.test/", false),
              OpenUrlNotStarted);
    shell.startsProcess = true;
    EXPECT_EQ(openUrlInBrowser(shell, "http://example.test/?a=1&b=2", true),
              OpenUrlStarted);
    ASSERT_EQ(shell.started.size(), 2u);
    EXPECT_EQ(shell.started[1].file, "C:\\Web\\browser.exe");
    // The address is passed alone and unchanged, without the quotes that surround %1 in the
    // registered command.
    EXPECT_EQ(shell.started[1].parameters, "http://example.test/?a=1&b=2");
}

}  // namespace
