// The registry stage against the real (redirected) registry: every value
// with its exact stored bytes, the quoted commands, and what a second
// installation leaves.

#include "install/SystemRegistration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "settings/InstallOptions.h"
#include "tests/unit/install/InstallTestKit.h"

namespace {

// The key paths carry no root. The tests pair Preferences and RunKey with HKEY_CURRENT_USER, and
// Uninstall with HKEY_LOCAL_MACHINE.
constexpr char Preferences[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char Uninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";

// bytes is the raw stored data, so a closing NUL counts as content: withNul("9") is two bytes
// long, a plain "9" one.
struct ExpectedValue {
    HKEY root;
    const char* key;
    const char* name;
    std::string bytes;
};

// A missing value ends this helper at once and leaves the rest of the list unchecked; a wrong type
// or wrong bytes are noted and the loop goes on.
void expectValues(const std::vector<ExpectedValue>& values) {
    for (const ExpectedValue& v : values) {
        StoredValue stored = readStoredValue(v.root, v.key, v.name);
        ASSERT_TRUE(stored.found) << v.key << " " << v.name;
        EXPECT_EQ(DWORD(REG_SZ), stored.type) << v.name;
        EXPECT_EQ(v.bytes, stored.bytes) << v.name;
    }
}

void expectDwords(const std::vector<std::pair<const char*, DWORD>>& values) {
    for (const auto& v : values) {
        StoredValue stored =
            readStoredValue(HKEY_LOCAL_MACHINE, Uninstall, v.first);
        ASSERT_TRUE(stored.found) << v.first;
        EXPECT_EQ(DWORD(REG_DWORD), stored.type) << v.first;
        // Asserted before the copy, since memcpy reads four bytes whatever the stored size is.
        ASSERT_EQ(4u, stored.bytes.size()) << v.first;
        DWORD value = 0;
        memcpy(&value, stored.bytes.data(), 4);
        EXPECT_EQ(v.second, value) << v.first;
    }
}

// Uses the local date, not UTC, in eight digits with zeros filled in: month 3 and day 7 end the
// text with "0307".
std::string today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    snprintf(text, sizeof text, "%04d%02d%02d", now.wYear, now.wMonth,
             now.wDay);
    return text;
}

// "1.5.0" and the like, with its NUL.
bool isDottedVersion(const std::string& bytes) {
    // Rejects empty data, a lone NUL and data without a closing NUL, which makes the removal of
    // the last byte below valid.
    if (bytes.size() < 2 || bytes.back() != '\0') return false;
    const std::string text = bytes.substr(0, bytes.size() - 1);
    int dots = 0;
    // Tells whether the number being read has a digit yet. "1.5.0" passes with two dots and a
    // digit at the end; "1..5" fails at its second dot, "1." at the end, and "15" for want of a
    // dot.
    bool digit = false;
    for (char c : text) {
        if (c == '.') {
            if (!digit) return false;
            ++dots;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit && dots >= 1;
}

// Passes the length without a NUL, so the options see the XML text alone.
std::unique_ptr<InstallOptions> options(const std::string& text) {
    return std::unique_ptr<InstallOptions>(new InstallOptions(
        reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())));
}

// Adds nothing to InstallTest; it gives these tests a suite name of their own.
class SystemRegistrationTest : public InstallTest {};

TEST_F(SystemRegistrationTest, StageWritesEveryValueWithItsExactBytes) {
    // The folder comes once without and once with a trailing backslash. The commands must be
    // identical both times, while LyrentaPath and InstallLocation keep the spelling given. The
    // second round writes over the values of the first.
    for (const char* installDir :
         {"C:\\Program Files\\Lyrenta", "C:\\Program Files\\Lyrenta\\"}) {
        SCOPED_TRACE(installDir);
        // The name attribute is what the distrover value below is expected to repeat.
        auto carried = options(
            "<InstallOptions name=\"original\"><Defaults "
            "language=\"\" wma=\"yes\"/></InstallOptions>");
        registerInstallation(installDir, "deutsch", carried.get(),
                             5 * 1024 + 1);

        // WindowState is expected as the single byte "2" without a NUL, unlike the other strings
        // in the list. A change that treats all of them alike would fail here.
        expectValues({
            {HKEY_CURRENT_USER, Preferences, "LyrentaPath",
             withNul(installDir)},
            {HKEY_CURRENT_USER, Preferences, "WindowState", "2"},
            {HKEY_CURRENT_USER, Preferences, "Language", withNul("deutsch")},
            {HKEY_CURRENT_USER, Preferences, "WAONumBuffers", withNul("9")},
            {HKEY_CURRENT_USER, Preferences, "LoadPlaylist", withNul("1")},
            {HKEY_CURRENT_USER, Preferences, "distrover", withNul("original")},
            // The quick-start program and the uninstaller as one quoted
            // program path each, with a single "\" before the name. What
            // Windows and other programs read carries its NUL.
            {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
             withNul("\"C:\\Program Files\\Lyrenta\\lystart.exe\" -nostick")},
            {HKEY_LOCAL_MACHINE, Uninstall, "DisplayName", withNul("Lyrenta")},
            {HKEY_LOCAL_MACHINE, Uninstall, "UninstallString",
             withNul("\"C:\\Program Files\\Lyrenta\\uninstall.exe\"")},
            {HKEY_LOCAL_MACHINE, Uninstall, "QuietUninstallString",
             withNul("\"C:\\Program Files\\Lyrenta\\uninstall.exe\" /S")},
            {HKEY_LOCAL_MACHINE, Uninstall, "DisplayIcon",
             withNul("C:\\Program Files\\Lyrenta\\Lyrenta.exe,0")},
            {HKEY_LOCAL_MACHINE, Uninstall, "Publisher",
             withNul("Kestrelworks")},
            {HKEY_LOCAL_MACHINE, Uninstall, "InstallLocation",
             withNul(installDir)},
            {HKEY_LOCAL_MACHINE, Uninstall, "InstallDate", withNul(today())},
            {HKEY_LOCAL_MACHINE, Uninstall, "URLInfoAbout",
             withNul("https://redirect.kestrelworks.example/")},
        });
        // 5 KiB and one byte, rounded up; Change and Repair not offered.
        expectDwords({{"EstimatedSize", 6}, {"NoModify", 1}, {"NoRepair", 1}});
        // The one product version, as dotted numbers.
        StoredValue version =
            readStoredValue(HKEY_LOCAL_MACHINE, Uninstall, "DisplayVersion");
        EXPECT_EQ(DWORD(REG_SZ), version.type);
        EXPECT_TRUE(isDottedVersion(version.bytes)) << version.bytes;
        // c_str() cuts the stored bytes at their NUL, because installedVersion returns the bare
        // text.
        EXPECT_EQ(std::string(version.bytes.c_str()), installedVersion());
    }
}

TEST_F(SystemRegistrationTest, NoEntryNoVersion) {
    // Relies on the redirected registry holding no uninstall entry when the test begins.
    EXPECT_EQ("", installedVersion());
    // An entry of an installation that recorded no version.
    ASSERT_TRUE(setStoredValue(HKEY_LOCAL_MACHINE, Uninstall, "DisplayName",
                               REG_SZ, "Lyrenta"));
    EXPECT_EQ("", installedVersion());
}

TEST_F(SystemRegistrationTest, InstallOptionsReplaceTheFirstRunValues) {
    // There is no name attribute, so distrover has to become "Original" with a capital O.
    // WindowState and LoadPlaylist replace the stage's own "2" and "1", an empty attribute is
    // still stored as a lone NUL, and the skin's file name gets the installation folder in front.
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
    // Passing nullptr for the options is allowed. Each value compared below differs between the
    // two calls, so a leftover from the first one shows.
    registerInstallation("C:\\New Place", "dansk", nullptr);
    expectValues({
        {HKEY_CURRENT_USER, Preferences, "LyrentaPath",
         withNul("C:\\New Place")},
        {HKEY_CURRENT_USER, Preferences, "Language", withNul("dansk")},
        {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
         withNul("\"C:\\New Place\\lystart.exe\" -nostick")},
        {HKEY_LOCAL_MACHINE, Uninstall, "UninstallString",
         withNul("\"C:\\New Place\\uninstall.exe\"")},
        {HKEY_LOCAL_MACHINE, Uninstall, "InstallLocation",
         withNul("C:\\New Place")},
    });
    // One log-on entry, nothing else in the Run key.
    HKEY run;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_READ, &run));
    // Starts at 0, so a query that fails without filling it in cannot pass the count below.
    DWORD values = 0;
    RegQueryInfoKeyA(run, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(run);
    // The entry's name does not depend on the folder, so the second command replaces the first
    // instead of standing beside it.
    EXPECT_EQ(1u, values);
    // Without install options, no value of theirs.
    EXPECT_FALSE(
        readStoredValue(HKEY_CURRENT_USER, Preferences, "distrover").found);
}

}  // namespace
