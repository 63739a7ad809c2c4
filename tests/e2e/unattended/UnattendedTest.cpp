// Unattended installations of the sample product ("/S") with the real
// setup under Wine, each case in a Wine prefix of its own: what lands on
// disk, in the registry and in the shell folders, the exit codes, the log
// and that no window ever shows.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/RegistryKey.h"
#include "package/ImageView.h"
#include "tests/e2e/startup/ChildProcess.h"
#include "tests/e2e/support/InstalledSample.h"
#include "tests/gui/wizard/WizardTestKit.h"

namespace {

constexpr char LogPath[] = "C:\\lyrenta-e2e-logs\\setup.log";
// The player's stored proxy password, as the test leaves it before the
// installation: it must stay as it is and never reach the log.
constexpr char StoredPassword[] = "Qx7-stored-secret";

bool writeRegistryBytes(HKEY root, const char* key, const char* name,
                        DWORD type, const std::string& bytes) {
    RegistryKey open;
    if (open.create(root, key) != ERROR_SUCCESS) return false;
    const DWORD size = static_cast<DWORD>(bytes.size());
    // The player stores these texts without a NUL.
    return (type == REG_SZ ? open.setStringBytes(name, bytes.data(), size)
                           : open.setValue(name, type, bytes.data(), size)) ==
           ERROR_SUCCESS;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

// The log's lines without their time stamps; a line without a well-formed
// stamp ("2026-12-22 08:23:30.163 ") is kept whole, so that it fails every
// comparison.
std::vector<std::string> logEntries(const std::string& text) {
    std::vector<std::string> entries;
    for (const std::string& line : lines(text)) {
        const std::string pattern = "dddd-dd-dd dd:dd:dd.ddd ";
        bool stamped = line.size() > pattern.size();
        for (size_t i = 0; stamped && i < pattern.size(); ++i)
            stamped = pattern[i] == 'd' ? (line[i] >= '0' && line[i] <= '9')
                                        : line[i] == pattern[i];
        entries.push_back(stamped ? line.substr(pattern.size())
                                  : "unstamped: " + line);
    }
    return entries;
}

bool contains(const std::vector<std::string>& entries,
              const std::string& entry) {
    for (const std::string& line : entries)
        if (line == entry) return true;
    return false;
}

bool containsPrefix(const std::vector<std::string>& entries,
                    const std::string& prefix) {
    for (const std::string& line : entries)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// The setup started with a command line of its own: the visible top-level
// windows it ever showed are counted while it runs.
class SetupRun {
public:
    ~SetupRun() {
        if (info_.hProcess == nullptr) return;
        if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }

    bool start(const std::string& exe, const std::string& arguments) {
        std::string line = "\"" + exe + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &info_) != FALSE;
    }

    // Waits for the end, looking for windows meanwhile; false on timeout.
    bool finish(DWORD timeoutMs, DWORD* exitCode) {
        const DWORD start = GetTickCount();
        for (;;) {
            lookForWindows();
            if (WaitForSingleObject(info_.hProcess, 2) == WAIT_OBJECT_0) break;
            if (GetTickCount() - start > timeoutMs) return false;
        }
        return GetExitCodeProcess(info_.hProcess, exitCode) != FALSE;
    }

    void kill() {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    bool running() const {
        return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
    }
    int windowsSeen() const { return windowsSeen_; }

private:
    static BOOL CALLBACK countVisible(HWND window, LPARAM param) {
        auto* self = reinterpret_cast<SetupRun*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == self->info_.dwProcessId && IsWindowVisible(window))
            ++self->windowsSeen_;
        return TRUE;
    }
    void lookForWindows() {
        EnumWindows(countVisible, reinterpret_cast<LPARAM>(this));
    }

    PROCESS_INFORMATION info_ = {};
    int windowsSeen_ = 0;
};

class UnattendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_FALSE(payloadPath().empty()) << "LYRENTA_SAMPLE_PAYLOAD";
        ASSERT_TRUE(fileExists(setupPath())) << setupPath();
        CreateDirectoryA("C:\\lyrenta-e2e-logs", nullptr);
        DeleteFileA(LogPath);
    }
    void TearDown() override {
        // No helper of an uninstaller run is still at work as the case ends.
        waitUntilUninstallerGone();
        CoUninitialize();
    }

    // Runs the setup to its end; the exit code, or -1 when it did not end.
    int runSetup(const std::string& arguments,
                 const std::string& exe = std::string()) {
        SetupRun setup;
        if (!setup.start(exe.empty() ? setupPath() : exe, arguments)) {
            ADD_FAILURE() << "the setup does not start";
            return -1;
        }
        DWORD code = 0;
        if (!setup.finish(120000, &code)) {
            ADD_FAILURE() << "the setup did not end";
            return -1;
        }
        windowsSeen_ = setup.windowsSeen();
        return static_cast<int>(code);
    }

    std::vector<std::string> log() const {
        return logEntries(readWholeFile(LogPath));
    }

    int windowsSeen_ = 0;
};

TEST_F(UnattendedTest, SilentInstallLeavesTheFilesKeysAndLinksAndLogsThem) {
    // The player's connection settings from an earlier installation.
    ASSERT_TRUE(writeRegistryBytes(HKEY_CURRENT_USER, ProductKey,
                                   "ConnectionType", REG_DWORD,
                                   std::string("\2\0\0\0", 4)));
    const struct {
        const char* name;
        std::string bytes;
    } stored[] = {{"UseWebProxy", "1"},
                  {"WebProxyURL", "proxy.example:8080"},
                  {"UseWebProxyAuth", "1"},
                  {"WebProxyUserName", "operator"},
                  {"WebProxyPassword", StoredPassword}};
    for (const auto& value : stored)
        ASSERT_TRUE(writeRegistryBytes(HKEY_CURRENT_USER, PrefsKey, value.name,
                                       REG_SZ, value.bytes));

    EXPECT_EQ(runSetup(std::string("/S /LOG=") + LogPath + " /D=" + InstallDir),
              0);
    EXPECT_EQ(windowsSeen_, 0);

    // Every payload file with its bytes, the licence in the start-up
    // language, the player's empty folders.
    const std::string payload = payloadPath() + "\\files";
    std::vector<std::string> files;
    listFiles(payload, "", &files);
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The audio runtime's installer ran and was deleted again.
        if (file == "temp\\wmaudioredist.exe") {
            EXPECT_FALSE(fileExists(installed(file)));
            continue;
        }
        EXPECT_EQ(readWholeFile(installed(file)),
                  readWholeFile(payload + "\\" + file));
    }
    EXPECT_EQ(readWholeFile(installed("license.txt")),
              readWholeFile(payloadPath() + "\\res\\license_english"));
    EXPECT_TRUE(directoryExists(installed("skins")));
    EXPECT_TRUE(directoryExists(installed("vis")));

    // The wizard's keys with its defaults; the stored connection settings
    // as they were.
    const struct {
        HKEY root;
        const char* key;
        const char* name;
        std::string bytes;
    } values[] = {
        {HKEY_CURRENT_USER, PrefsKey, "LyrentaPath", withNul(InstallDir)},
        {HKEY_CURRENT_USER, PrefsKey, "WindowState", "2"},
        {HKEY_CURRENT_USER, PrefsKey, "WAONumBuffers", withNul("9")},
        {HKEY_CURRENT_USER, PrefsKey, "LoadPlaylist", withNul("1")},
        {HKEY_CURRENT_USER, PrefsKey, "distrover", withNul("original")},
        {HKEY_CURRENT_USER, RunKey, "LyrentaQuickStart",
         withNul("\"" + installed("lystart.exe") + "\" -nostick")},
        {HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", withNul("Lyrenta")},
        {HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString",
         withNul("\"" + installed("uninstall.exe") + "\"")},
        {HKEY_CLASSES_ROOT, ".mp3", "", "Lyrenta.File"},
        {HKEY_CLASSES_ROOT, ".m3u", "", "Lyrenta.PlayList"},
        {HKEY_CLASSES_ROOT, ".lgf", "", "Lyrenta.Skin"},
        {HKEY_CLASSES_ROOT, "Lyrenta.File\\shell\\Open\\command", "",
         "\"" + installed("Lyrenta.exe") + "\" \"%1\""},
        {HKEY_CURRENT_USER, ProductKey, "ConnectionType",
         std::string("\2\0\0\0", 4)},
        {HKEY_CURRENT_USER, PrefsKey, "UseWebProxy", "1"},
        {HKEY_CURRENT_USER, PrefsKey, "WebProxyURL", "proxy.example:8080"},
        {HKEY_CURRENT_USER, PrefsKey, "WebProxyPassword", StoredPassword},
    };
    for (const auto& value : values) {
        SCOPED_TRACE(std::string(value.key) + " " + value.name);
        EXPECT_EQ(registryBytes(value.root, value.key, value.name),
                  value.bytes);
    }

    // The default links: the program group and the desktop.
    const std::string group =
        shellFolder(CSIDL_STARTMENU) + "\\Programs\\Lyrenta";
    const struct {
        std::string link;
        const char* target;
        const char* description;
    } links[] = {
        {group + "\\Lyrenta.lnk", "Lyrenta.exe", "Start Lyrenta"},
        {group + "\\Lyrenta License.lnk", "license.txt", "Lyrenta License"},
        {group + "\\Uninstall Lyrenta.lnk", "uninstall.exe",
         "Uninstall Lyrenta"},
        {shellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Start Lyrenta.lnk",
         "Lyrenta.exe", "Start Lyrenta"},
    };
    for (const auto& expected : links) {
        SCOPED_TRACE(expected.link);
        const Link link = readLink(expected.link);
        EXPECT_EQ(link.target, installed(expected.target));
        EXPECT_EQ(link.description, expected.description);
    }
    EXPECT_TRUE(fileExists(group + "\\Nuvex Music.url"));

    // The log: every line stamped; each stage, folder, file, value and link.
    const std::vector<std::string> entries = log();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), std::string("setup started: /S /LOG=") +
                                   LogPath + " /D=" + InstallDir);
    EXPECT_EQ(entries.back(), "result: installed (exit code 0)");
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find("unstamped: "), std::string::npos) << entry;
    EXPECT_TRUE(contains(entries, "stage 4: extracting the files"));
    EXPECT_TRUE(contains(entries, "stage 12: configuring the registry"));
    EXPECT_TRUE(contains(
        entries, std::string("folder created: ") + InstallDir + "\\system"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (file != "temp\\wmaudioredist.exe") {
            EXPECT_TRUE(contains(entries, "file written: " + installed(file)));
        }
    }
    EXPECT_TRUE(containsPrefix(
        entries, "registry value written: HKCU\\" + std::string(PrefsKey) +
                     " \"LyrentaPath\" = \"" + InstallDir + "\""));
    EXPECT_TRUE(contains(entries, "link created: " + group + "\\Lyrenta.lnk"));
    // The companion installer the payload carries, and the notice the
    // wizard's finish page would show in a box (its library is not in the
    // system).
    if (fileExists(payload + "\\temp\\wmaudioredist.exe")) {
        EXPECT_TRUE(containsPrefix(
            entries, "program started: \"" +
                         installed("temp\\wmaudioredist.exe") + "\""));
        EXPECT_TRUE(containsPrefix(entries, "message: Lyrenta Installer: "));
    }
    // Nothing of the connection: it is neither written nor shown.
    const std::string text = readWholeFile(LogPath);
    EXPECT_EQ(text.find(StoredPassword), std::string::npos);
    EXPECT_EQ(text.find("WebProxy"), std::string::npos);

    // The version the setup carries, and the language in effect; over the
    // first installation, in German, the log says both and what it
    // replaces.
    const std::string version = versionString(setupPath(), "FileVersion");
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(contains(entries, "version " + version));
    // The start-up language, as the catalogue names it.
    EXPECT_TRUE(contains(entries, "language: English") ||
                contains(entries, "language: english"));
    EXPECT_EQ(runSetup(std::string("/S /LANG=Deutsch /LOG=") + LogPath +
                       " /D=" + InstallDir),
              0);
    const std::vector<std::string> again = log();
    EXPECT_TRUE(contains(
        again, "version " + version + " over the installed " + version));
    EXPECT_TRUE(contains(again, "language: Deutsch"));
    for (const std::string& entry : again)
        EXPECT_EQ(entry.find("English"), std::string::npos) << entry;
}

TEST_F(UnattendedTest, InterruptedInstallationLogShowsHowFarItGot) {
    SetupRun setup;
    ASSERT_TRUE(
        setup.start(setupPath("LyrentaSetup-companion.exe"),
                    std::string("/S /LOG=") + LogPath + " /D=" + InstallDir));
    // The setup waits for its companion installer: it is stopped there, the
    // files written by then, the registry not yet.
    const std::string companion =
        "program started: \"" + installed("temp\\wmaudioredist.exe") + "\"";
    const DWORD start = GetTickCount();
    bool started = false;
    while (!started && setup.running() && GetTickCount() - start < 60000) {
        for (const std::string& entry : log())
            if (entry.rfind(companion, 0) == 0) started = true;
        if (!started) Sleep(10);
    }
    ASSERT_TRUE(started) << "the log told of no companion while the setup ran";
    ASSERT_TRUE(setup.running()) << "the setup ended before it was stopped";
    setup.kill();

    const std::vector<std::string> entries = log();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().rfind(companion, 0), 0u) << entries.back();
    EXPECT_TRUE(contains(entries, "stage 4: extracting the files"));
    int filesLogged = 0;
    for (const std::string& entry : entries) {
        EXPECT_EQ(entry.rfind("stage 10", 0), std::string::npos) << entry;
        // Each file the log names was there whole when its line was
        // written: the payload's bytes.
        const std::string prefix = "file written: " + installed("");
        if (entry.rfind(prefix, 0) != 0) continue;
        ++filesLogged;
        const std::string relative = entry.substr(prefix.size());
        // The licence is the catalogue's, not a payload file.
        const std::string source =
            setupPath("payload-companion\\files\\") + relative;
        if (!fileExists(source)) continue;
        EXPECT_EQ(readWholeFile(installed(relative)), readWholeFile(source))
            << relative;
    }
    EXPECT_GE(filesLogged, 5);
}

TEST_F(UnattendedTest, DamagedSetupExitsTwoAndShowsNothing) {
    // One byte of the package changed: the setup's check finds it.
    std::ifstream in(setupPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), TrailerMagicSize + 16);
    bytes[bytes.size() - TrailerMagicSize - 8 - 3] ^= 0x01;
    const std::string damaged = "C:\\lyrenta-e2e-logs\\damaged setup.exe";
    {
        std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), bytes.size());
        ASSERT_TRUE(out.good());
    }

    EXPECT_EQ(runSetup(std::string("/S /LOG=") + LogPath + " /D=" + InstallDir,
                       damaged),
              2);
    EXPECT_EQ(windowsSeen_, 0);
    EXPECT_FALSE(directoryExists(InstallDir));
    const std::vector<std::string> entries = log();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().rfind("the setup's package is damaged", 0), 0u)
        << entries.back();
    DeleteFileA(damaged.c_str());
}

// Run as a user whom the read-only attribute binds (scripts/wine-fresh-prefix
// --unprivileged): root would overwrite the file without being asked.
TEST_F(UnattendedTest, ReadOnlyInstalledFileFailsWithOneAndTheLogNamesIt) {
    const std::string arguments =
        std::string("/S /LOG=") + LogPath + " /D=" + InstallDir;
    ASSERT_EQ(runSetup(arguments), 0);
    const std::string readme = installed("readme.htm");
    ASSERT_TRUE(SetFileAttributesA(readme.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileA(readme.c_str(), GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE)
        << "the read-only file opens for writing: Wine runs as root";
    const std::string before = readWholeFile(readme);

    EXPECT_EQ(runSetup(arguments), 1);
    EXPECT_EQ(windowsSeen_, 0);
    // The wizard's question, answered No without being shown, and the
    // failure, both naming the file.
    const std::vector<std::string> entries = log();
    EXPECT_TRUE(contains(entries,
                         "message: Lyrenta Installer: Error writing "
                         "to the file '" +
                             readme +
                             "' : this file is read-only. Do you "
                             "want to overwrite it anyway? (answered "
                             "No)"));
    bool failureNamesIt = false;
    for (const std::string& entry : entries)
        if (entry.rfind("message: Error creating file: ", 0) == 0 &&
            entry.find(readme) != std::string::npos)
            failureNamesIt = true;
    EXPECT_TRUE(failureNamesIt);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "result: failed (exit code 1)");
    EXPECT_EQ(readWholeFile(readme), before);
    EXPECT_NE(GetFileAttributesA(readme.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

// Hostile destinations: each "/D=" either installs into its full
// form, which the record names and the installation's own uninstaller
// accepts, or is refused before anything is written; a drive's root is
// refused.
TEST_F(UnattendedTest, DestinationsInstallIntoTheirFullFormOrAreRefused) {
    const struct {
        const char* typed;
        const char* folder;  // null: refused with exit code 1
    } cases[] = {
        {"C:\\", nullptr},
        {"\\\\?\\C:\\", nullptr},
        {"C:\\LyrDot.", "C:\\LyrDot"},
        {"\\\\?\\C:\\LyrLiteral", "C:\\LyrLiteral"},
        {"C:\\x\\..\\LyrUp", "C:\\LyrUp"},
        {"C:/LyrSlash/Sub", "C:\\LyrSlash\\Sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DeleteFileA(LogPath);
        const int code =
            runSetup(std::string("/S /LOG=") + LogPath + " /D=" + c.typed);
        if (c.folder == nullptr) {
            EXPECT_EQ(code, 1);
            EXPECT_FALSE(fileExists("C:\\install.rec"));
            EXPECT_FALSE(fileExists("C:\\Lyrenta.exe"));
            EXPECT_FALSE(fileExists("C:\\uninstall.exe"));
            continue;
        }
        ASSERT_EQ(code, 0);
        const std::string folder = c.folder;
        EXPECT_TRUE(fileExists(folder + "\\Lyrenta.exe"));
        const std::string record = readWholeFile(folder + "\\install.rec");
        EXPECT_NE(record.find(folder), std::string::npos);
        // The installation's own uninstaller takes it back whole.
        EXPECT_EQ(runSetup("/S", folder + "\\uninstall.exe"), 0);
        const DWORD start = GetTickCount();
        while (fileExists(folder) && GetTickCount() - start < 10000) Sleep(50);
        EXPECT_FALSE(fileExists(folder));
    }
}

// "/LOG=" naming the record or a file of the installation, under any
// spelling, with or without "/D=": refused with exit code 1 before anything
// is written, so the installation can still be removed.
TEST_F(UnattendedTest, ALogNamingTheInstallationsFilesIsRefused) {
    const std::string folder = "C:\\LyrLogged";
    ASSERT_EQ(runSetup(std::string("/S /LOG=") + LogPath + " /D=" + folder), 0);
    const std::string record = readWholeFile(folder + "\\install.rec");
    const std::string uninstaller = readWholeFile(folder + "\\uninstall.exe");
    ASSERT_FALSE(record.empty());
    ASSERT_FALSE(uninstaller.empty());
    for (const std::string& arguments :
         {"/S /LOG=" + folder + "\\install.rec /D=" + folder,
          "/S /LOG=c:/lyrlogged/UNINSTALL.EXE /D=" + folder,
          "/S \"/LOG=" + folder + "\\skins\\..\\install.rec.\" /D=" + folder,
          // The earlier installation's folder, as the player stores it.
          "/S /LOG=" + folder + "\\install.rec"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(runSetup(arguments), 1);
        EXPECT_EQ(readWholeFile(folder + "\\install.rec"), record);
        EXPECT_EQ(readWholeFile(folder + "\\uninstall.exe"), uninstaller);
    }
    EXPECT_EQ(runSetup("/S", folder + "\\uninstall.exe"), 0);
}

// A reinstallation held up in the middle (its companion installer takes its
// time) holds the machine. Every other setup or uninstaller started
// meanwhile keeps out: the uninstaller refuses without removing anything, an
// unattended setup refuses with exit code 1, and a wizard says in the
// catalogue's language that another installation runs and ends, never
// silently.
TEST_F(UnattendedTest, AnInstallationUnderWayKeepsEveryOtherOneOut) {
    const std::string arguments =
        std::string("/S /LOG=") + LogPath + " /D=" + InstallDir;
    ASSERT_EQ(runSetup(arguments), 0);
    const std::string uninstaller = installed("uninstall.exe");

    DeleteFileA(LogPath);
    SetupRun reinstall;
    ASSERT_TRUE(
        reinstall.start(setupPath("LyrentaSetup-companion.exe"), arguments));
    const std::string waiting =
        "program started: \"" + installed("temp\\wmaudioredist.exe") + "\"";
    const DWORD start = GetTickCount();
    while (!containsPrefix(log(), waiting) && reinstall.running() &&
           GetTickCount() - start < 60000)
        Sleep(10);
    ASSERT_TRUE(containsPrefix(log(), waiting)) << "the reinstall never waited";
    ASSERT_TRUE(reinstall.running());
    // As the reinstall has left them while it waits.
    std::vector<std::string> files;
    listFiles(InstallDir, "", &files);
    ASSERT_FALSE(files.empty());
    const std::string entry =
        registryBytes(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString");

    const struct {
        const char* program;  // null: the installed uninstaller
        const char* arguments;
        int exitCode;
        const char* caption;  // of the box it shows; null: none
        const char* box;      // the start of the box's text
    } others[] = {
        {nullptr, "/S", 2, nullptr, nullptr},
        {"LyrentaSetup-sample.exe", "/S /D=C:\\LyrElsewhere", 1, nullptr,
         nullptr},
        {"LyrentaSetup-sample.exe", "", 0, "Lyrenta Installer",
         "Another installation or removal of Lyrenta is running"},
        {"LyrentaSetup-sample.exe", "/LANG=Deutsch", 0, "Lyrenta-Installation",
         "Auf diesem Computer l\xe4uft bereits eine Installation"},
    };
    for (const auto& other : others) {
        const std::string program =
            other.program != nullptr ? setupPath(other.program) : uninstaller;
        SCOPED_TRACE(program + " " + other.arguments);
        ChildProcess child;
        ASSERT_TRUE(child.start(program, other.arguments));
        if (other.caption != nullptr) {
            std::string caption, text;
            ASSERT_TRUE(child.answerMessageBox(20000, &caption, &text))
                << "the setup ended without a word";
            EXPECT_EQ(text.rfind(other.box, 0), 0u) << text;
            EXPECT_EQ(caption, other.caption);
        }
        DWORD code = 99;
        ASSERT_TRUE(child.waitForExit(60000, &code));
        EXPECT_EQ(code, DWORD(other.exitCode));
        EXPECT_TRUE(waitUntilUninstallerGone());
        std::vector<std::string> now;
        listFiles(InstallDir, "", &now);
        EXPECT_EQ(now, files);
        EXPECT_EQ(
            registryBytes(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"),
            entry);
        EXPECT_FALSE(directoryExists("C:\\LyrElsewhere"));
    }
    EXPECT_TRUE(reinstall.running());
    reinstall.kill();
}

}  // namespace
