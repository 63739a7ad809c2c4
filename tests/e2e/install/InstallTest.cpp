// Whole installations of the sample product with the real setup under
// Wine, driven from outside as a person would, each in a Wine prefix of
// its own: what lands on disk, in the registry and in the shell folders,
// the stand-in player started at the end and by a file association, a
// running player shut down by a second installation, the post-install
// program of a wizard that ends by itself, and German throughout.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/RegistryKey.h"
#include "res/ResourceIds.h"
#include "tests/e2e/startup/ChildProcess.h"
#include "tests/e2e/support/InstalledSample.h"
#include "tests/e2e/walk/WizardWalker.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/wizard/WizardTestKit.h"

namespace {

constexpr char PlayerClass[] = "Lyrenta Window Class";
constexpr char QuickStartClass[] = "LyrentaQuickStartClass";
constexpr UINT PlayerQuit = WM_APP + 548;
// The stand-in player's two lines (sample/programs/Lyrenta.cpp).
constexpr int PlayerProgramLine = 100;
constexpr int PlayerFileLine = 101;

// Asks the stand-in player to quit and waits until its window is gone.
bool quitPlayer(HWND window) {
    PostMessageA(window, PlayerQuit, 0, 0);
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > 5000) return false;
        Sleep(20);
    }
    return true;
}

// A line of the stand-in player's window. The window can be found while
// it is still being made; it is shown only once both lines exist, so wait
// (at most five seconds) until it is visible.
std::string playerLine(HWND player, int id) {
    for (int tries = 0; tries < 100 && !IsWindowVisible(player); ++tries)
        Sleep(50);
    return windowText(GetDlgItem(player, id));
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_FALSE(payloadPath().empty()) << "LYRENTA_SAMPLE_PAYLOAD";
        ASSERT_TRUE(fileExists(setupPath("LyrentaSetup-sample.exe")));
    }
    void TearDown() override { CoUninitialize(); }

    // The sample installed by the walker with `plan`; the boxes it answered
    // are in walker_.
    // Without `pictures` no screenshots are taken (a user other than the
    // build's may not write into the build tree).
    bool install(WalkPlan plan, const char* setup = "LyrentaSetup-sample.exe",
                 bool pictures = true) {
        plan.installDir = InstallDir;
        walker_.reset(new WizardWalker(
            pictures ? artifactDirectory(
                           ("screenshots-e2e-" + plan.language).c_str())
                     : std::string()));
        const bool walked = walker_->walk(setupPath(setup), plan);
        EXPECT_TRUE(walked) << walker_->error();
        return walked;
    }

    std::unique_ptr<WizardWalker> walker_;

    // What Apps & features lists: every text with its NUL, the size of
    // what the setup wrote (every payload file and the licence text),
    // today's date, and the version the setup itself carries.
    void expectAppsAndFeaturesEntry(const std::vector<std::string>& payload) {
        uint64_t bytes = readWholeFile(installed("license.txt")).size();
        for (const std::string& file : payload)
            bytes += readWholeFile(payloadPath() + "\\files\\" + file).size();
        SYSTEMTIME now;
        GetLocalTime(&now);
        char today[16];
        snprintf(today, sizeof today, "%04d%02d%02d", now.wYear, now.wMonth,
                 now.wDay);
        const std::string version = versionString(setupPath(), "FileVersion");
        ASSERT_FALSE(version.empty());
        const struct {
            const char* name;
            std::string bytes;
        } values[] = {
            {"DisplayIcon", withNul(installed("Lyrenta.exe") + ",0")},
            {"DisplayVersion", withNul(version)},
            {"Publisher", withNul("Kestrelworks")},
            {"InstallLocation", withNul(InstallDir)},
            {"InstallDate", withNul(today)},
            {"QuietUninstallString",
             withNul("\"" + installed("uninstall.exe") + "\" /S")},
            {"EstimatedSize", dword(DWORD((bytes + 1023) / 1024))},
            {"NoModify", dword(1)},
            {"NoRepair", dword(1)},
        };
        for (const auto& value : values)
            EXPECT_EQ(
                registryBytes(HKEY_LOCAL_MACHINE, UninstallKey, value.name),
                value.bytes)
                << value.name;
        const std::string about =
            registryBytes(HKEY_LOCAL_MACHINE, UninstallKey, "URLInfoAbout");
        EXPECT_EQ(about.rfind("https://", 0), 0u) << about;
    }

    // Windows 10 and 11: the player among the programs of Default Apps,
    // and in "Open with" of each type it was given.
    void expectDefaultAppsRegistration() {
        constexpr char Capabilities[] =
            "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities";
        EXPECT_EQ(registryBytes(HKEY_LOCAL_MACHINE,
                                "SOFTWARE\\RegisteredApplications", "Lyrenta"),
                  withNul(Capabilities));
        const std::string associations =
            std::string(Capabilities) + "\\FileAssociations";
        for (const char* extension : {".mp3", ".wav", ".m3u"}) {
            SCOPED_TRACE(extension);
            DWORD type = REG_SZ;
            const std::string progId =
                registryBytes(HKEY_CLASSES_ROOT, extension, "");
            EXPECT_EQ(registryBytes(HKEY_LOCAL_MACHINE, associations.c_str(),
                                    extension),
                      withNul(progId));
            EXPECT_EQ(
                registryBytes(
                    HKEY_CLASSES_ROOT,
                    (std::string(extension) + "\\OpenWithProgids").c_str(),
                    progId.c_str(), &type),
                "");
            EXPECT_EQ(type, DWORD(REG_NONE));
        }
    }

    // The installed uninstaller as Windows sees it: the setup's version
    // and icon, a manifest that asks for the setup's rights (no guess from
    // its name), names the systems it supports and its DPI awareness.
    void expectUninstallerResources() {
        const std::string uninstaller = installed("uninstall.exe");
        EXPECT_EQ(versionString(uninstaller, "FileVersion"),
                  versionString(setupPath(), "FileVersion"));
        EXPECT_EQ(versionString(uninstaller, "ProductVersion"),
                  versionString(setupPath(), "ProductVersion"));
        EXPECT_EQ(versionString(uninstaller, "OriginalFilename"),
                  "uninstall.exe");
        const std::vector<std::string> icon =
            iconImages(uninstaller, IDI_PROGRAM);
        EXPECT_FALSE(icon.empty());
        EXPECT_TRUE(icon == iconImages(setupPath(), IDI_PROGRAM));
        const std::string manifest = manifestText(uninstaller);
        const std::string setupManifest = manifestText(setupPath());
        EXPECT_EQ(executionLevel(manifest), executionLevel(setupManifest));
        EXPECT_FALSE(executionLevel(manifest).empty()) << manifest;
        // Windows 10 and 11's id, and the earliest the setup supports.
        for (const char* system : {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                   "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
            EXPECT_NE(manifest.find(system), std::string::npos) << system;
        // Both programs: per-monitor (v2, else the first per-monitor
        // awareness) where Windows reads the newer setting, per-monitor
        // where it knows only the older one.
        for (const std::string* text : {&manifest, &setupManifest}) {
            EXPECT_NE(text->find("PerMonitorV2, PerMonitor</dpiAwareness>"),
                      std::string::npos)
                << *text;
            EXPECT_NE(text->find("true/pm</dpiAware>"), std::string::npos)
                << *text;
        }
    }

    static std::string dword(DWORD value) {
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }

    static std::string executionLevel(const std::string& manifest) {
        const std::string marker = "requestedExecutionLevel level=\"";
        const size_t start = manifest.find(marker);
        if (start == std::string::npos) return std::string();
        const size_t from = start + marker.size();
        return manifest.substr(from, manifest.find('"', from) - from);
    }
};

TEST_F(InstallTest, EnglishInstallationLeavesThePayloadRegistryAndLinks) {
    // A foreign handler of ".wav" from before the installation.
    ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT, ".wav", "",
                                    "SoundRecorder.Wav"));
    WalkPlan plan;
    plan.runPlayer = true;
    ASSERT_TRUE(install(plan));

    // Run Lyrenta now: the stand-in player runs from the installation.
    HWND player = waitForWindow(PlayerClass, 10000);
    ASSERT_NE(player, nullptr) << "the player was not started";
    EXPECT_EQ(playerLine(player, PlayerProgramLine),
              "Program: " + installed("Lyrenta.exe"));
    EXPECT_EQ(playerLine(player, PlayerFileLine), "File: (none)");
    EXPECT_TRUE(quitPlayer(player));

    // The audio runtime's notice, since its library is not in the system.
    ASSERT_EQ(walker_->boxes().size(), 1u);
    EXPECT_EQ(walker_->boxes()[0].caption, "Lyrenta Installer");
    EXPECT_EQ(walker_->screenshots().size(), 9u);

    // Every payload file with its bytes; the runtime installer ran and was
    // deleted again.
    const std::string payload = payloadPath() + "\\files";
    std::vector<std::string> files;
    listFiles(payload, "", &files);
    ASSERT_GE(files.size(), 15u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (file == "temp\\wmaudioredist.exe") {
            EXPECT_FALSE(fileExists(installed(file)));
            continue;
        }
        const std::string bytes = readWholeFile(installed(file));
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == readWholeFile(payload + "\\" + file));
    }
    EXPECT_EQ(readWholeFile(installed("license.txt")),
              readWholeFile(payloadPath() + "\\res\\license_english"));
    EXPECT_TRUE(directoryExists(installed("skins")));
    EXPECT_TRUE(directoryExists(installed("vis")));

    // The player's preferences, the log-on entry and the uninstall entry.
    struct Value {
        HKEY root;
        const char* key;
        const char* name;
        std::string bytes;
    } values[] = {
        {HKEY_CURRENT_USER, PrefsKey, "LyrentaPath", withNul(InstallDir)},
        {HKEY_CURRENT_USER, PrefsKey, "WindowState", "2"},
        {HKEY_CURRENT_USER, PrefsKey, "Language", withNul("English")},
        {HKEY_CURRENT_USER, PrefsKey, "WAONumBuffers", withNul("9")},
        {HKEY_CURRENT_USER, PrefsKey, "LoadPlaylist", withNul("1")},
        {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
         withNul("\"" + installed("lystart.exe") + "\" -nostick")},
        {HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", withNul("Lyrenta")},
        {HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString",
         withNul("\"" + installed("uninstall.exe") + "\"")},
        // The connection the walker chose: the local network, no proxy,
        // so nothing of the proxy's is written after its switch.
        {HKEY_CURRENT_USER, PrefsKey, "UseWebProxy", "0"},
        {HKEY_CURRENT_USER, PrefsKey, "UseWebProxyAuth", "<missing>"},
        // Associations: the chosen types, and the handler from before.
        {HKEY_CLASSES_ROOT, ".mp3", "", "Lyrenta.File"},
        {HKEY_CLASSES_ROOT, ".m3u", "", "Lyrenta.PlayList"},
        {HKEY_CLASSES_ROOT, ".lgf", "", "Lyrenta.Skin"},
        {HKEY_CLASSES_ROOT, ".wav", "", "Lyrenta.File"},
        {HKEY_CLASSES_ROOT, ".wav", "Lyrenta_Old", "SoundRecorder.Wav"},
        {HKEY_CLASSES_ROOT, "Lyrenta.File\\shell\\Open\\command", "",
         "\"" + installed("Lyrenta.exe") + "\" \"%1\""},
    };
    for (const Value& value : values) {
        SCOPED_TRACE(std::string(value.key) + " " + value.name);
        std::string bytes = registryBytes(value.root, value.key, value.name);
        // Whether "0" carries its NUL is the connection settings' own rule.
        if (std::string(value.name).rfind("UseWebProxy", 0) == 0 &&
            bytes == withNul(value.bytes))
            bytes = value.bytes;
        EXPECT_EQ(bytes, value.bytes);
    }
    DWORD type = REG_NONE;
    const std::string connection =
        registryBytes(HKEY_CURRENT_USER, ProductKey, "ConnectionType", &type);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(connection, std::string("\1\0\0\0", 4));

    // The links of the program group and the desktop.
    const std::string group =
        shellFolder(CSIDL_STARTMENU) + "\\Programs\\Lyrenta";
    struct Expected {
        std::string link;
        std::string target;
        const char* description;
    } links[] = {
        {group + "\\Lyrenta.lnk", "Lyrenta.exe", "Start Lyrenta"},
        {group + "\\Lyrenta Readme Info.lnk", "readme.htm",
         "Lyrenta Readme Info"},
        {group + "\\What's New in Lyrenta.lnk", "whatsnew.htm",
         "What's New in Lyrenta"},
        {group + "\\Lyrenta License.lnk", "license.txt", "Lyrenta License"},
        {group + "\\Lyrenta Hotkeys.lnk", "hotkeys.htm", "Lyrenta Hotkeys"},
        {group + "\\Lyrenta Commandline.lnk", "cmndline.htm",
         "Lyrenta Commandline"},
        {shellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Start Lyrenta.lnk",
         "Lyrenta.exe", "Start Lyrenta"},
    };
    for (const Expected& expected : links) {
        SCOPED_TRACE(expected.link);
        const Link link = readLink(expected.link);
        EXPECT_EQ(link.target, installed(expected.target));
        EXPECT_EQ(link.description, expected.description);
        // Started in the program's folder, where it finds its files.
        EXPECT_EQ(link.workingFolder, InstallDir);
    }

    expectAppsAndFeaturesEntry(files);
    expectDefaultAppsRegistration();
    expectUninstallerResources();

    // A file of an associated type opens in the installed player.
    const std::string song = std::string("C:\\lyrenta-e2e\\song one.mp3");
    {
        HANDLE file = CreateFileA(song.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(
                  nullptr, "open", song.c_str(), nullptr, nullptr, SW_SHOW)),
              32);
    player = waitForWindow(PlayerClass, 10000);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(playerLine(player, PlayerFileLine), "File: " + song);
    EXPECT_TRUE(quitPlayer(player));
}

// Where Windows chooses default programs in its settings (Wine reports
// Windows 10 to the sample setup here), the finish page offers that page
// and Finished opens it; the unattended installation never does. A
// recorder registered for the settings' "ms-settings:" addresses stands in
// for the settings app.
TEST_F(InstallTest, DefaultAppsSettingsOfferedOnWindows10ButNotUnattended) {
    ASSERT_TRUE(writeRegistryString(
        HKEY_CURRENT_USER,
        "Software\\Wine\\AppDefaults\\LyrentaSetup-sample.exe", "Version",
        "win10"));
    const char* recorder = std::getenv("LYRENTA_RECORDER");
    ASSERT_NE(recorder, nullptr) << "LYRENTA_RECORDER";
    ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT, "ms-settings",
                                    "URL Protocol", ""));
    ASSERT_TRUE(writeRegistryString(
        HKEY_CLASSES_ROOT, "ms-settings\\shell\\open\\command", "",
        ("\"" + windowsPath(recorder) + "\" %1").c_str()));
    const std::string record = "C:\\lyrenta-e2e\\settings-opened.txt";
    ASSERT_TRUE(SetEnvironmentVariableA("LYRENTA_RECORD_FILE", record.c_str()));

    ChildProcess unattended;
    ASSERT_TRUE(
        unattended.start(setupPath(), std::string("/S /D=") + InstallDir));
    DWORD exitCode = 1;
    ASSERT_TRUE(unattended.waitForExit(120000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(fileExists(installed("Lyrenta.exe")));
    Sleep(500);
    EXPECT_FALSE(fileExists(record));

    ASSERT_TRUE(install(WalkPlan()));
    const DWORD start = GetTickCount();
    while (!fileExists(record) && GetTickCount() - start < 10000) Sleep(50);
    const std::string opened = readWholeFile(record);
    EXPECT_NE(opened.find("ms-settings:defaultapps"), std::string::npos)
        << opened;
}

struct StartedProgram {
    PROCESS_INFORMATION info = {};
    bool start(const std::string& commandLine) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string line = commandLine;
        return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &info) != FALSE;
    }
    bool ended(DWORD timeoutMs) const {
        return WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    ~StartedProgram() {
        if (info.hProcess == nullptr) return;
        if (!ended(0)) TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
};

TEST_F(InstallTest,
       SecondInstallationShutsDownThePlayerAndKeepsTheForeignHandler) {
    ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT, ".mp3", "",
                                    "ForeignPlayer.Mp3"));
    ASSERT_TRUE(install(WalkPlan()));
    EXPECT_EQ(registryBytes(HKEY_CLASSES_ROOT, ".mp3", "Lyrenta_Old"),
              "ForeignPlayer.Mp3");

    // The installed player and quick-start program run while the second
    // installation starts: stages 1 and 2 ask both to quit.
    StartedProgram player, quickStart;
    ASSERT_TRUE(player.start("\"" + installed("Lyrenta.exe") + "\""));
    ASSERT_TRUE(
        quickStart.start("\"" + installed("lystart.exe") + "\" -nostick"));
    ASSERT_NE(waitForWindow(PlayerClass, 10000), nullptr);
    ASSERT_NE(waitForWindow(QuickStartClass, 10000), nullptr);

    ASSERT_TRUE(install(WalkPlan()));
    EXPECT_TRUE(player.ended(0));
    EXPECT_TRUE(quickStart.ended(0));
    EXPECT_EQ(FindWindowA(PlayerClass, nullptr), nullptr);
    // The player's own ProgID from the first installation is no foreign
    // handler: the one from before the first stays.
    EXPECT_EQ(registryBytes(HKEY_CLASSES_ROOT, ".mp3", ""), "Lyrenta.File");
    EXPECT_EQ(registryBytes(HKEY_CLASSES_ROOT, ".mp3", "Lyrenta_Old"),
              "ForeignPlayer.Mp3");
    // One log-on entry, not two.
    RegistryKey run;
    ASSERT_EQ(run.open(HKEY_CURRENT_USER, RunKey), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyA(run.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(values, 1u);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

// Keyboard alone, real key events from the language page to Finished: the
// installation is the whole one, in the folder typed on the way, and the
// player starts because its box was left ticked.
TEST_F(InstallTest, KeyboardOnlyInstallsTheSample) {
    WalkPlan plan;
    plan.keyboard = true;
    plan.runPlayer = true;
    ASSERT_TRUE(install(plan));
    EXPECT_EQ(walker_->screenshots().size(), 9u);

    HWND player = waitForWindow(PlayerClass, 10000);
    ASSERT_NE(player, nullptr) << "the player was not started";
    EXPECT_EQ(playerLine(player, PlayerProgramLine),
              "Program: " + installed("Lyrenta.exe"));
    EXPECT_TRUE(quitPlayer(player));

    const std::string payload = payloadPath() + "\\files";
    std::vector<std::string> files;
    listFiles(payload, "", &files);
    ASSERT_GE(files.size(), 15u);
    for (const std::string& file : files) {
        if (file == "temp\\wmaudioredist.exe") continue;
        EXPECT_EQ(readWholeFile(installed(file)),
                  readWholeFile(payload + "\\" + file))
            << file;
    }
    EXPECT_EQ(
        registryBytes(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"),
        withNul("\"" + installed("uninstall.exe") + "\""));
    // Picked with Alt and the underlined letter: the local network.
    EXPECT_EQ(registryBytes(HKEY_CURRENT_USER, ProductKey, "ConnectionType"),
              std::string("\1\0\0\0", 4));
}

TEST_F(InstallTest, SkipFinalRunsThePostInstallProgramAndEndsByItself) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string record = std::string(temp) + "postinstall-record.txt";
    DeleteFileA(record.c_str());
    // Inherited by the setup and from it by the post-install program.
    SetEnvironmentVariableA("LYRENTA_RECORD_FILE", record.c_str());

    WalkPlan plan;
    plan.arguments = "/skipfinal";
    plan.endsOnProgress = true;
    ASSERT_TRUE(install(plan, "LyrentaSetup-postinstall.exe"));
    ASSERT_FALSE(walker_->screenshots().empty());
    EXPECT_EQ(walker_->screenshots().back().find("8-finish"),
              std::string::npos);
    EXPECT_TRUE(walker_->boxes().empty());

    const std::vector<std::string> recorded = lines(readWholeFile(record));
    ASSERT_GE(recorded.size(), 2u) << "the post-install program did not run";
    const std::string program = recorded[1];
    EXPECT_EQ(recorded[0], "\"" + program + "\" LANG=\"English\"");
    // It ran from a folder of its own below the temporary directory, which
    // is gone now.
    const std::string folder = program.substr(0, program.rfind('\\'));
    EXPECT_EQ(folder.substr(0, folder.rfind('\\') + 1), std::string(temp));
    EXPECT_EQ(program.substr(program.rfind('\\')), "\\postinstall.exe");
    EXPECT_FALSE(directoryExists(folder));
    // The wizard ends without starting the player.
    Sleep(500);
    EXPECT_EQ(FindWindowA(PlayerClass, nullptr), nullptr);
    EXPECT_TRUE(fileExists(installed("Lyrenta.exe")));
    DeleteFileA(record.c_str());
}

TEST_F(InstallTest, GermanThroughout) {
    WalkPlan plan;
    plan.language = "Deutsch";
    ASSERT_TRUE(install(plan));
    const std::string payload = payloadPath();
    EXPECT_EQ(readWholeFile(installed("license.txt")),
              readWholeFile(payload + "\\res\\license_deutsch"));
    EXPECT_EQ(registryBytes(HKEY_CURRENT_USER, PrefsKey, "Language"),
              withNul("Deutsch"));
    // The notice and the links speak German.
    ASSERT_EQ(walker_->boxes().size(), 1u);
    EXPECT_EQ(walker_->boxes()[0].caption, "Lyrenta-Installation");
    EXPECT_EQ(walker_->boxes()[0].text.find("Windows Media Audio playback"),
              std::string::npos);
    const Link link =
        readLink(shellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Start Lyrenta.lnk");
    EXPECT_EQ(link.target, installed("Lyrenta.exe"));
    EXPECT_EQ(link.description, "Lyrenta starten");
    EXPECT_EQ(registryBytes(HKEY_CLASSES_ROOT, "Lyrenta.File", ""),
              "Lyrenta-Datei");
}

// Run as a user whom the read-only attribute binds (scripts/wine-fresh-prefix
// --as-nobody): root would overwrite the file without being asked.
TEST_F(InstallTest, ReadOnlyFileAsksAgainOnRetry) {
    ASSERT_TRUE(install(WalkPlan(), "LyrentaSetup-sample.exe", false));
    const std::string readme = installed("readme.htm");
    ASSERT_TRUE(SetFileAttributesA(readme.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileA(readme.c_str(), GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE)
        << "the read-only file opens for writing: Wine runs as root";

    enum Step { FirstQuestion, InUseBox, RetryShown, SecondQuestion, Done };
    Step step = FirstQuestion;
    std::vector<WizardWalker::Box> seen;
    bool othersDisabled = false;
    WalkPlan plan;
    plan.duringProgress = [&](ChildProcess& child, HWND frame, HWND page) {
        WizardWalker::Box box;
        HWND retry = GetDlgItem(page, IDC_PROGRESS_RETRY);
        switch (step) {
        case FirstQuestion:
        case SecondQuestion:
            if (!child.answerMessageBox(10, &box.caption, &box.text,
                                        step == FirstQuestion ? IDNO : IDYES,
                                        frame))
                return true;
            seen.push_back(box);
            step = step == FirstQuestion ? InUseBox : Done;
            return true;
        case InUseBox:
            if (!child.answerMessageBox(10, &box.caption, &box.text, IDOK,
                                        frame))
                return true;
            seen.push_back(box);
            step = RetryShown;
            return true;
        case RetryShown:
            if (!IsWindowVisible(retry)) return true;
            // Previous and Next stay locked; Cancel would undo the run.
            othersDisabled =
                !IsWindowEnabled(GetDlgItem(frame, IDC_FRAME_NEXT)) &&
                !IsWindowEnabled(GetDlgItem(frame, IDC_FRAME_PREVIOUS)) &&
                IsWindowEnabled(GetDlgItem(frame, IDC_FRAME_CANCEL));
            PostMessageA(retry, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
            PostMessageA(retry, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
            step = SecondQuestion;
            return true;
        case Done:
            // Any further box is one too many.
            return !child.answerMessageBox(10, &box.caption, &box.text, IDOK,
                                           frame);
        }
        return false;
    };
    ASSERT_TRUE(install(plan, "LyrentaSetup-sample.exe", false));
    EXPECT_EQ(step, Done);
    ASSERT_EQ(seen.size(), 3u);
    const std::string question =
        "Error writing to the file '" + readme +
        "' : this file is read-only. Do you want to overwrite it anyway?";
    EXPECT_EQ(seen[0].caption, "Lyrenta Installer");
    EXPECT_EQ(seen[0].text, question);
    EXPECT_EQ(seen[1].caption, "Error creating file");
    EXPECT_NE(seen[1].text.find(readme), std::string::npos) << seen[1].text;
    EXPECT_TRUE(othersDisabled);
    EXPECT_EQ(seen[2].text, question);
    EXPECT_EQ(readWholeFile(readme),
              readWholeFile(payloadPath() + "\\files\\readme.htm"));
}

}  // namespace
