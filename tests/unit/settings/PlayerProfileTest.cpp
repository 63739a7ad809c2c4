// The process-wide store. It opens its key before main runs, so no test can
// redirect the registry under it: this program checks the real key of the
// test prefix and leaves the prefix as it found it.
#include "settings/ProfileStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/RegistryNames.h"

namespace {

constexpr char ProbeSection[] = "LyrentaTests Probe";
constexpr char ProbePath[] =
    "Software\\Kestrelworks\\Lyrenta\\LyrentaTests Probe";

bool isEmptyKey(const char* path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                     &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return subkeys == 0 && values == 0;
}

// The store made its key at start-up; a prefix that had none gets it back
// removed, an earlier installation's key stays.
void removeProbe() {
    RegDeleteKeyA(HKEY_CURRENT_USER, ProbePath);
    if (isEmptyKey(RegKeyProduct))
        RegDeleteKeyA(HKEY_CURRENT_USER, RegKeyProduct);
    if (isEmptyKey("Software\\Kestrelworks"))
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Kestrelworks");
}

}  // namespace

TEST(PlayerProfile, MirrorsThePlayersIniFileWithItsKey) {
    EXPECT_EQ(playerProfile.iniFileName(), "lyrenta.ini");
    EXPECT_FALSE(playerProfile.readOnly());
    ASSERT_TRUE(playerProfile.hasRegistryKey())
        << "made at start-up, before main";
    EXPECT_TRUE(playerProfile.mirrors("LYRENTA.INI"));
    EXPECT_FALSE(playerProfile.mirrors("win.ini"));

    ASSERT_TRUE(playerProfile.writeString(ProbeSection, "Language", "magyar",
                                          "lyrenta.ini"));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ProbePath, 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char value[16] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Language", nullptr, &type,
                               reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(value, size), std::string("magyar", 7));

    char read[16];
    EXPECT_EQ(playerProfile.readString(ProbeSection, "Language", "english",
                                       read, sizeof read, "Lyrenta.ini"),
              6u);
    EXPECT_STREQ(read, "magyar");
    removeProbe();
}
