// The DLL search restriction start-up makes first: a DLL lying in the
// program's own directory is found before it and not after it, while the
// system's libraries still load.

#include <windows.h>

#include <gtest/gtest.h>

#include "core/SystemLibrary.h"

namespace {

// Built beside this test program, the way a planted DLL lies beside a
// setup in a downloads folder.
constexpr char PlantedDll[] = "lyrenta_planted.dll";

TEST(DllSearch, AfterTheRestrictionOnlyTheSystemDirectoryIsSearched) {
    HMODULE before = LoadLibraryA(PlantedDll);
    ASSERT_NE(before, nullptr) << "the planted DLL must be found at first";
    FreeLibrary(before);

    ASSERT_TRUE(restrictDllSearchToSystem());
    HMODULE after = LoadLibraryA(PlantedDll);
    EXPECT_EQ(after, nullptr);
    if (after != nullptr) FreeLibrary(after);

    EXPECT_FALSE(SystemLibrary(PlantedDll).loaded());
    SystemLibrary version("version.dll");
    ASSERT_TRUE(version.loaded());
    EXPECT_NE(version.symbol("GetFileVersionInfoSizeA"), nullptr);
    EXPECT_EQ(version.symbol("NoSuchExport"), nullptr);
}

}  // namespace
