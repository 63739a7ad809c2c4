// The player's store opens its key when it is made, not before: with the
// registry redirected first, the store's key and every value it writes land
// in the test's own root, and the prefix's real key is never touched.
#include "settings/ProfileStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WineScratch.h"
#include "settings/RegistryNames.h"

namespace {

constexpr char ProbeSection[] = "LyrentaTests Probe";
constexpr char ProbePath[] =
    "Software\\Kestrelworks\\Lyrenta\\LyrentaTests Probe";

}  // namespace

TEST(PlayerProfile, OpensItsKeyUnderTheRegistryInPlaceWhenMade) {
    const bool realKeyBefore = keyExists(HKEY_CURRENT_USER, ProbePath);
    ASSERT_FALSE(realKeyBefore);
    {
        RegistryRedirect registry("PlayerProfile");
        ASSERT_TRUE(registry.active());
        ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, RegKeyProduct));

        PlayerProfile store;
        EXPECT_EQ(store.iniFileName(), "lyrenta.ini");
        EXPECT_FALSE(store.readOnly());
        ASSERT_TRUE(store.hasRegistryKey());
        EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, RegKeyProduct))
            << "the key is made in the redirected root";
        EXPECT_TRUE(store.mirrors("LYRENTA.INI"));
        EXPECT_FALSE(store.mirrors("win.ini"));

        ASSERT_TRUE(store.writeString(ProbeSection, "Language", "magyar",
                                      "lyrenta.ini"));
        StoredValue stored =
            readStoredValue(HKEY_CURRENT_USER, ProbePath, "Language");
        ASSERT_TRUE(stored.found);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.bytes, withNul("magyar"));

        char read[16];
        EXPECT_EQ(store.readString(ProbeSection, "Language", "english", read,
                                   sizeof read, "Lyrenta.ini"),
                  6u);
        EXPECT_STREQ(read, "magyar");
    }
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, ProbePath))
        << "the real key of the prefix is left alone";
}
