// No DLL put beside the setup in a downloads folder, or beside the
// installed uninstall.exe, is loaded: each program restricts its DLL search
// to the system directory before anything loads a DLL other than its few
// load-time imports. Every DLL name the programs load under Wine
// (WINEDEBUG=+loaddll: the unattended installation, the wizard's first
// page, the uninstaller), and the ones the C runtime looks for, lies there
// as a planted DLL that marks its own loading (PlantedMarker.c).

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/startup/ChildProcess.h"
#include "tests/e2e/support/InstalledSample.h"

namespace {

constexpr char Downloads[] = "C:\\Users\\Public\\Downloads\\lyrenta";
constexpr char InstallDir[] = "C:\\Planted Lyrenta";
constexpr char Marks[] = "C:\\lyrenta-planted";

const char* const PlantedNames[] = {
    "actxprxy.dll",    "advapi32.dll",
    "combase.dll",     "comctl32.dll",
    "comdlg32.dll",    "gdi32.dll",
    "ieframe.dll",     "imm32.dll",
    "kernelbase.dll",  "libgcc_s_dw2-1.dll",
    "libstdc++-6.dll", "libwinpthread-1.dll",
    "mpr.dll",         "msimg32.dll",
    "msvcrt.dll",      "ole32.dll",
    "oleaut32.dll",    "rpcrt4.dll",
    "sechost.dll",     "shcore.dll",
    "shell32.dll",     "shlwapi.dll",
    "ucrtbase.dll",    "urlmon.dll",
    "user32.dll",      "uxtheme.dll",
    "version.dll",     "win32u.dll",
    "wininet.dll",     "ws2_32.dll",
    "zlib1.dll",
};

std::string plantedDll() {
    const char* path = std::getenv("LYRENTA_PLANTED_DLL");
    return path != nullptr ? windowsPath(path) : std::string();
}

void plantAll(const std::string& folder) {
    for (const char* name : PlantedNames)
        ASSERT_TRUE(CopyFileA(plantedDll().c_str(),
                              (folder + "\\" + name).c_str(), FALSE))
            << name;
}

// The names of the planted DLLs that were loaded since the last call.
std::vector<std::string> takeMarks() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search =
        FindFirstFileA((std::string(Marks) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        names.push_back(found.cFileName);
        DeleteFileA((std::string(Marks) + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

int runToEnd(const std::string& exe, const std::string& arguments) {
    ChildProcess child;
    if (!child.start(exe, arguments)) return -1;
    DWORD code = 0;
    return child.waitForExit(120000, &code) ? int(code) : -1;
}

TEST(PlantedDll, NoneBesideTheSetupOrTheUninstallerIsLoaded) {
    ASSERT_FALSE(plantedDll().empty()) << "LYRENTA_PLANTED_DLL";
    SHCreateDirectoryExA(nullptr, Downloads, nullptr);
    const std::string setup = std::string(Downloads) + "\\LyrentaSetup.exe";
    ASSERT_TRUE(CopyFileA(setupPath().c_str(), setup.c_str(), FALSE));
    plantAll(Downloads);

    // The marker itself works: loaded by its full path, it marks.
    const std::string control = std::string(Downloads) + "\\lyrcontrol.dll";
    ASSERT_TRUE(CopyFileA(plantedDll().c_str(), control.c_str(), FALSE));
    HMODULE loaded = LoadLibraryA(control.c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    ASSERT_EQ(takeMarks(), std::vector<std::string>{"lyrcontrol.dll"});

    EXPECT_EQ(runToEnd(setup, std::string("/S /D=\"") + InstallDir + "\""), 0);
    EXPECT_EQ(takeMarks(), std::vector<std::string>())
        << "loaded during the unattended installation";

    {
        ChildProcess wizard;
        ASSERT_TRUE(wizard.start(setup, ""));
        EXPECT_NE(wizard.waitForDialog(30000), nullptr)
            << "the wizard's first page did not show";
    }  // ended here
    EXPECT_EQ(takeMarks(), std::vector<std::string>())
        << "loaded up to the wizard's first page";

    plantAll(InstallDir);
    EXPECT_EQ(runToEnd(std::string(InstallDir) + "\\uninstall.exe", "/S"), 0);
    EXPECT_EQ(takeMarks(), std::vector<std::string>())
        << "loaded by the uninstaller";
}

}  // namespace
