// The registry stage against the real (redirected) registry: every value
// with its exact stored bytes, the quoted commands, and what a second
// installation leaves.

#include "install/SystemRegistration.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/InstallOptions.h"
#include "tests/unit/install/InstallTestKit.h"

namespace {

constexpr char Preferences[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char Uninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";

struct ExpectedValue {
    HKEY root;
    const char* key;
    const char* name;
    std::string bytes;
};

void expectValues(const std::vector<ExpectedValue>& values) {
    for (const ExpectedValue& v : values) {
        StoredValue stored = readStoredValue(v.root, v.key, v.name);
        ASSERT_TRUE(stored.found) << v.key << " " << v.name;
        EXPECT_EQ(DWORD(REG_SZ), stored.type) << v.name;
        EXPECT_EQ(v.bytes, stored.bytes) << v.name;
    }
}

std::unique_ptr<InstallOptions> options(const std::string& text) {
    return std::unique_ptr<InstallOptions>(new InstallOptions(
        reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())));
}

class SystemRegistrationTest : public InstallTest {};

TEST_F(SystemRegistrationTest, StageWritesEveryValueWithItsExactBytes) {
    for (const char* installDir :
         {"C:\\Program Files\\Lyrenta", "C:\\Program Files\\Lyrenta\\"}) {
        SCOPED_TRACE(installDir);
        auto carried = options(
            "<InstallOptions name=\"original\"><Defaults "
            "language=\"\" wma=\"yes\"/></InstallOptions>");
        registerInstallation(installDir, "deutsch", carried.get());

        expectValues({
            {HKEY_CURRENT_USER, Preferences, "LyrentaPath",
             withNul(installDir)},
            {HKEY_CURRENT_USER, Preferences, "WindowState", "2"},
            {HKEY_CURRENT_USER, Preferences, "Language", withNul("deutsch")},
            {HKEY_CURRENT_USER, Preferences, "WAONumBuffers", withNul("9")},
            {HKEY_CURRENT_USER, Preferences, "LoadPlaylist", withNul("1")},
            {HKEY_CURRENT_USER, Preferences, "distrover", withNul("original")},
            // The quick-start program and the uninstaller as one quoted
            // program path each, with a single "\" before the name.
            {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
             "\"C:\\Program Files\\Lyrenta\\lystart.exe\" -nostick"},
            {HKEY_LOCAL_MACHINE, Uninstall, "DisplayName", "Lyrenta"},
            {HKEY_LOCAL_MACHINE, Uninstall, "UninstallString",
             "\"C:\\Program Files\\Lyrenta\\uninstall.exe\""},
        });
    }
}

TEST_F(SystemRegistrationTest, InstallOptionsReplaceTheFirstRunValues) {
    auto withDefaults = options(
        "<InstallOptions><Defaults WindowState=\"0\" skin=\"blue.lgf\"/>"
        "<Settings LoadPlaylist=\"0\" Extra=\"\"/></InstallOptions>");
    registerInstallation("D:\\Lyrenta", "english", withDefaults.get());
    expectValues({
        {HKEY_CURRENT_USER, Preferences, "WindowState", withNul("0")},
        {HKEY_CURRENT_USER, Preferences, "LoadPlaylist", withNul("0")},
        {HKEY_CURRENT_USER, Preferences, "Extra", withNul("")},
        {HKEY_CURRENT_USER, Preferences, "CurrentSkin",
         withNul("D:\\Lyrenta\\blue.lgf")},
        {HKEY_CURRENT_USER, Preferences, "distrover", withNul("Original")},
    });
}

TEST_F(SystemRegistrationTest, SecondInstallationReplacesEveryValue) {
    registerInstallation("C:\\Old Place", "english", nullptr);
    registerInstallation("C:\\New Place", "dansk", nullptr);
    expectValues({
        {HKEY_CURRENT_USER, Preferences, "LyrentaPath",
         withNul("C:\\New Place")},
        {HKEY_CURRENT_USER, Preferences, "Language", withNul("dansk")},
        {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
         "\"C:\\New Place\\lystart.exe\" -nostick"},
        {HKEY_LOCAL_MACHINE, Uninstall, "UninstallString",
         "\"C:\\New Place\\uninstall.exe\""},
    });
    // One log-on entry, nothing else in the Run key.
    HKEY run;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_READ, &run));
    DWORD values = 0;
    RegQueryInfoKeyA(run, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(run);
    EXPECT_EQ(1u, values);
    // Without install options, no value of theirs.
    EXPECT_FALSE(
        readStoredValue(HKEY_CURRENT_USER, Preferences, "distrover").found);
}

}  // namespace
