// The sample installed with the real setup and removed again with the
// uninstall.exe it carries, each case in a Wine prefix of its own: the
// registry and the folders the installation touches are compared before
// the installation and after the removal.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/RegistryKey.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"
#include "res/ResourceIds.h"
#include "tests/e2e/startup/ChildProcess.h"
#include "tests/e2e/support/InstalledSample.h"
#include "tests/e2e/walk/WizardWalker.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/wizard/WizardTestKit.h"

namespace {

constexpr char Root[] = "C:\\lyrenta-e2e";
constexpr char Desktop[] = "C:\\lyrenta-e2e\\Desktop";
constexpr char UserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
    "Folders";
constexpr char PendingKey[] =
    "System\\CurrentControlSet\\Control\\Session Manager";
constexpr char PendingValue[] = "PendingFileRenameOperations";
// Outside Root: what the cases write for themselves.
constexpr char WorkFolder[] = "C:\\lyrenta-e2e-logs";
// The files the large setup carries in "large" (MakeSetups.cmake).
constexpr int LargeFiles = 1200;
// How long the uninstaller's copy may take to remove the original after it
// has exited.
constexpr DWORD OriginalGoneMs = 10000;

// Wine's own bookkeeping changes while any program runs; it is no part of
// what the installation does.
bool isWineBookkeeping(const std::string& path) {
    for (const char* skipped : {"Software\\Wine",
                                "Software\\Microsoft\\Windows\\CurrentVersion\\"
                                "Explorer"})
        if (_strnicmp(path.c_str(), skipped, std::strlen(skipped)) == 0)
            return true;
    return false;
}

// Registry links (Wine's Wow6432Node) can lead back up the tree: no key
// the installation writes lies this deep.
constexpr int DeepestKey = 12;

void dumpKey(const char* rootName, HKEY root, const std::string& path,
             std::map<std::string, std::string>* out, int depth = 0) {
    if (isWineBookkeeping(path) || depth > DeepestKey) return;
    RegistryKey key;
    if (key.open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS) return;
    const std::string prefix = std::string(rootName) + "\\" + path;
    (*out)["key " + prefix] = "";
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD length = sizeof name;
        if (RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    for (const std::string& name : names) {
        std::string bytes;
        DWORD type = 0;
        key.queryBytes(name.c_str(), &bytes, &type);
        (*out)["value " + prefix + "|" + name] =
            std::to_string(type) + ":" + bytes;
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // A link back to the tree above (Wine's view for 32-bit programs).
        if (_stricmp(name, "Wow6432Node") == 0) continue;
        children.push_back(path.empty() ? name : path + "\\" + name);
    }
    for (const std::string& child : children)
        dumpKey(rootName, root, child, out, depth + 1);
}

// Files with their bytes below `folder`; with `deep` false only the
// folder's own entries, by name and size (Wine's desktop is the user's
// home directory).
void dumpFolder(const std::string& folder,
                std::map<std::string, std::string>* out, bool deep = true) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        // Wine's own menu entries for the host's desktop.
        if (name.size() > 8 && name.substr(name.size() - 8) == ".desktop")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)["folder " + path] = "";
            if (deep) dumpFolder(path, out);
        } else {
            (*out)["file " + path] =
                deep ? readWholeFile(path) : std::to_string(found.nFileSizeLow);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The temporary folder without its trailing backslash.
std::string temporaryFolder() {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    return std::string(temp, length > 0 ? length - 1 : 0);
}

std::string logPath() {
    return temporaryFolder() + "\\lyrenta-uninstall.log";
}

// What the installation writes to, and the folders around it.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> all;
    dumpKey("HKCU", HKEY_CURRENT_USER, "Software", &all);
    dumpKey("HKLM", HKEY_LOCAL_MACHINE,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", &all);
    // Default Apps' list of programs and the player's capabilities.
    dumpKey("HKLM", HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications",
            &all);
    dumpKey("HKLM", HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients", &all);
    // The classes: every top-level name (a ProgID left behind shows), and
    // whole the extensions and the keys the installation writes into; the
    // COM registrations below are the system's.
    RegistryKey classes;
    classes.open(HKEY_CLASSES_ROOT, "", KEY_READ);
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(classes.get(), i, name, &length, nullptr, nullptr,
                          nullptr, nullptr) != ERROR_SUCCESS)
            break;
        all[std::string("class ") + name] = "";
        if (name[0] == '.' || _strnicmp(name, "Lyrenta", 7) == 0 ||
            _stricmp(name, "AudioCD") == 0)
            dumpKey("HKCR", HKEY_CLASSES_ROOT, name, &all);
    }
    dumpFolder(Root, &all);
    dumpFolder(shellFolder(CSIDL_STARTMENU), &all);
    // What the setup, its rollback and the uninstaller's copy put into the
    // temporary folder; the case's own log of the uninstaller aside. The
    // copy's helper is given its moment to remove the copy.
    waitUntilUninstallerGone();
    std::map<std::string, std::string> temporary;
    dumpFolder(temporaryFolder(), &temporary);
    temporary.erase("file " + logPath());
    all.insert(temporary.begin(), temporary.end());
    dumpFolder(shellFolder(CSIDL_APPDATA) +
                   "\\Microsoft\\Internet Explorer\\Quick Launch",
               &all, false);
    return all;
}

// The differences, one line each, for a readable failure.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string text;
    for (const auto& item : before)
        if (after.find(item.first) == after.end())
            text += "gone: " + item.first + "\n";
        else if (after.at(item.first) != item.second)
            text += "changed: " + item.first + "\n";
    for (const auto& item : after)
        if (before.find(item.first) == before.end())
            text += "left: " + item.first + "\n";
    return text;
}

// A text value as Windows programs read it: up to its NUL.
std::string storedText(HKEY root, const char* key, const char* name) {
    RegistryKey open;
    std::string bytes;
    if (open.open(root, key) != ERROR_SUCCESS ||
        open.queryBytes(name, &bytes) != ERROR_SUCCESS)
        return std::string();
    return std::string(bytes.c_str());
}

// Runs a command line to its end; the exit code, or -1.
int run(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

// A message box of any process (the uninstaller asks from its copy) with
// this caption; null after the time.
HWND waitForBox(const char* caption, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND box = FindWindowA("#32770", caption);
        if (box != nullptr && IsWindowVisible(box)) return box;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(20);
    }
}

// The box's text (its static control) and a press of one of its buttons.
std::string boxText(HWND box) {
    return windowText(GetDlgItem(box, 0xFFFF));
}

void press(HWND box, int button) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

bool waitUntilGone(const std::string& path) {
    const DWORD start = GetTickCount();
    while (fileExists(path)) {
        if (GetTickCount() - start > OriginalGoneMs) return false;
        Sleep(50);
    }
    return true;
}

int countFiles(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// A press on one of the wizard's flat buttons, as a click posts it.
void postClick(HWND button) {
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

uint32_t readU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The sample setup with the stream of its last compressed file made
// undecodable and the trailer's CRC made to match again: the package
// passes the start-up check and fails only when that file is extracted.
// The setup's path, or "" (ADD_FAILURE says why); `target` receives where
// the file would have gone.
std::string setupWithADamagedEntry(std::string* target) {
    std::string bytes = readWholeFile(setupPath());
    const size_t end = bytes.size();
    if (end < TrailerSize ||
        bytes.compare(end - TrailerSize, TrailerMagicSize, TrailerMagic) != 0) {
        ADD_FAILURE() << "no trailer at the end of " << setupPath();
        return std::string();
    }
    const uint32_t length = readU32(bytes, end - 8);
    const size_t origin = end - TrailerSize - length;
    std::vector<uint8_t> package(bytes.begin() + long(origin),
                                 bytes.end() - TrailerSize);
    ByteStream stream;
    stream.attachMemory(package.data(), uint32_t(package.size()), nullptr);
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    if (!archive) {
        ADD_FAILURE() << "the sample package does not open";
        return std::string();
    }
    const PackageEntry* last = nullptr;
    for (const PackageEntry& entry : archive->directory()->entries)
        if (!entry.isNumbered() && entry.isCompressed() &&
            entry.storedSize > 8 && entry.name.rfind("/files/", 0) == 0)
            last = &entry;
    if (last == nullptr) {
        ADD_FAILURE() << "no compressed file in the sample package";
        return std::string();
    }
    // Past the two bytes of the zlib header: no valid deflate block.
    for (uint32_t i = 2; i < last->storedSize; ++i)
        package[last->offset + i] = 0xFF;
    std::string relative = last->name.substr(std::strlen("/files/"));
    for (char& c : relative)
        if (c == '/') c = '\\';
    *target = installed(relative);
    archive.reset();
    uint8_t trailer[TrailerSize];
    PackageWriter::makeTrailer(package.data(), length, trailer);
    std::string damaged = bytes.substr(0, origin);
    damaged.append(package.begin(), package.end());
    damaged.append(reinterpret_cast<const char*>(trailer), TrailerSize);
    const std::string path = std::string(WorkFolder) + "\\damaged entry.exe";
    if (!writeWholeFile(path, damaged)) {
        ADD_FAILURE() << "cannot write " << path;
        return std::string();
    }
    return path;
}

// A program started for a test, ended at the latest with the test.
class StartedProgram {
public:
    ~StartedProgram() {
        if (process_.hProcess == nullptr) return;
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 3);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool start(const std::string& commandLine) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string line = commandLine;
        return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &process_) != FALSE;
    }
    void kill() {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 10000);
    }
    // The exit code, or -1 when it has not ended in time.
    int exitCode(DWORD timeoutMs) const {
        if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return int(code);
    }

private:
    PROCESS_INFORMATION process_ = {};
};

class UninstallTest : public ::testing::Test {
protected:
    // No helper of an uninstaller run is still at work as the case ends.
    void TearDown() override { waitUntilUninstallerGone(); }

    void SetUp() override {
        ASSERT_TRUE(fileExists(setupPath())) << "LYRENTA_SETUPS";
        // Wine's desktop folder is the Unix user's home, shared by every
        // prefix and every program on this machine: this prefix gets a
        // desktop of its own, so that nothing else's links come and go
        // between the snapshots.
        ASSERT_EQ(ERROR_SUCCESS,
                  SHCreateDirectoryExA(nullptr, Desktop, nullptr));
        ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, UserShellFolders,
                                        "Desktop", Desktop));
        ASSERT_EQ(shellFolder(CSIDL_DESKTOPDIRECTORY), Desktop);
        // What was there before: another program's ".mp3" handler, an
        // audio CD command, a user's own file in the installation folder.
        ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT, ".mp3", "",
                                        "ForeignPlayer.Mp3"));
        ASSERT_TRUE(writeRegistryString(HKEY_CLASSES_ROOT,
                                        "AudioCD\\shell\\play\\command", "",
                                        "cdplayer.exe /play %1"));
        ASSERT_EQ(ERROR_SUCCESS,
                  SHCreateDirectoryExA(nullptr, InstallDir, nullptr));
        HANDLE file =
            CreateFileA(installed("my notes.txt").c_str(), GENERIC_WRITE, 0,
                        nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "mine", 4, &written, nullptr);
        CloseHandle(file);
        DeleteFileA(logPath().c_str());
        CreateDirectoryA(WorkFolder, nullptr);
    }

    void install(const char* language = "English") {
        WalkPlan plan;
        plan.language = language;
        plan.installDir = InstallDir;
        WizardWalker walker(artifactDirectory("screenshots-e2e-uninstall"));
        ASSERT_TRUE(walker.walk(setupPath(), plan)) << walker.error();
    }

    // The uninstaller as the uninstall entry starts it, unattended.
    int uninstallFromEntry() {
        const std::string command =
            storedText(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString");
        EXPECT_EQ(command, "\"" + installed("uninstall.exe") + "\"");
        return run(command + " /S \"/LOG=" + logPath() + "\"");
    }
};

TEST_F(UninstallTest, InstallThenUninstallLeavesThePrefixAsItWas) {
    const std::map<std::string, std::string> before = snapshot();
    install();
    ASSERT_TRUE(fileExists(installed("uninstall.exe")));
    // The start menu's link starts the carried uninstaller.
    EXPECT_TRUE(fileExists(shellFolder(CSIDL_STARTMENU) +
                           "\\Programs\\Lyrenta\\Uninstall Lyrenta.lnk"));

    // What is there to take back, so that the comparison below shows it
    // went: the Default Apps registration among it.
    EXPECT_NE(storedText(HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications",
                         "Lyrenta"),
              "");

    // "/?" lists the switches and removes nothing; so does a bad switch,
    // which also names itself and fails.
    const struct {
        const char* arguments;
        const char* shown;
        int exitCode;
    } listings[] = {{"/?", "/LOG=FILE", 0}, {"/X", "Unknown switch: /X", 2}};
    for (const auto& listing : listings) {
        SCOPED_TRACE(listing.arguments);
        StartedProgram asked;
        ASSERT_TRUE(asked.start("\"" + installed("uninstall.exe") + "\" " +
                                listing.arguments));
        HWND box = waitForBox("Lyrenta Uninstaller", 20000);
        ASSERT_NE(box, nullptr);
        const std::string text = boxText(box);
        EXPECT_NE(text.find(listing.shown), std::string::npos) << text;
        EXPECT_NE(text.find("/S"), std::string::npos) << text;
        press(box, IDOK);
        EXPECT_EQ(asked.exitCode(20000), listing.exitCode);
        EXPECT_TRUE(fileExists(installed("Lyrenta.exe")));
    }

    EXPECT_EQ(uninstallFromEntry(), 0);
    EXPECT_TRUE(waitUntilGone(installed("uninstall.exe")));
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == before) << differences(before, after);

    // The log says what went; the copy that did it, its folder and its
    // helper's script go too, without waiting for a restart.
    const std::string log = readWholeFile(logPath());
    EXPECT_NE(log.find("removed file " + installed("Lyrenta.exe")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("outcome: removed"), std::string::npos) << log;
    EXPECT_TRUE(waitUntilUninstallerGone()) << "left in the temporary folder";
    const std::string pending =
        registryBytes(HKEY_LOCAL_MACHINE, PendingKey, PendingValue);
    EXPECT_EQ(pending.find("uninstall.exe"), std::string::npos) << pending;
}

TEST_F(UninstallTest, TwiceInstalledIsRemovedOnce) {
    const std::map<std::string, std::string> before = snapshot();
    install();
    install();
    EXPECT_EQ(uninstallFromEntry(), 0);
    EXPECT_TRUE(waitUntilGone(installed("uninstall.exe")));
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == before) << differences(before, after);
}

TEST_F(UninstallTest, DamagedRecordIsRefusedAndNothingRemoved) {
    install();
    HANDLE record =
        CreateFileA(installed("install.rec").c_str(), FILE_APPEND_DATA, 0,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(record, INVALID_HANDLE_VALUE);
    // An edit that names a file outside the installation.
    const char line[] = "file C:\\windows\\win.ini 0 1 1\n";
    DWORD written = 0;
    WriteFile(record, line, DWORD(std::strlen(line)), &written, nullptr);
    CloseHandle(record);
    const std::map<std::string, std::string> installedState = snapshot();

    EXPECT_EQ(uninstallFromEntry(), 2);
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == installedState) << differences(installedState, after);
    EXPECT_NE(readWholeFile(logPath()).find("refused"), std::string::npos);
}

// Without /S the uninstaller asks once, in the language the player was
// installed in: No keeps everything, Yes removes it and says so.
TEST_F(UninstallTest, AsksInTheInstalledLanguage) {
    const std::map<std::string, std::string> before = snapshot();
    install("Deutsch");
    const std::map<std::string, std::string> installedState = snapshot();
    const std::string command = "\"" + installed("uninstall.exe") + "\"";
    constexpr char Caption[] = "Lyrenta deinstallieren";

    StartedProgram no;
    ASSERT_TRUE(no.start(command));
    HWND question = waitForBox(Caption, 20000);
    ASSERT_NE(question, nullptr) << "no question";
    EXPECT_NE(boxText(question).find("entfernen"), std::string::npos)
        << boxText(question);
    EXPECT_NE(GetDlgItem(question, IDNO), nullptr);
    press(question, IDNO);
    EXPECT_EQ(no.exitCode(20000), 1);
    EXPECT_TRUE(snapshot() == installedState);

    StartedProgram yes;
    ASSERT_TRUE(yes.start(command));
    question = waitForBox(Caption, 20000);
    ASSERT_NE(question, nullptr) << "no question";
    press(question, IDYES);
    EXPECT_EQ(yes.exitCode(20000), 0);
    // The closing box comes from the copy once the original has gone.
    HWND done = nullptr;
    const DWORD start = GetTickCount();
    while (done == nullptr && GetTickCount() - start < 20000) {
        HWND box = waitForBox(Caption, 200);
        if (box != nullptr && box != question &&
            boxText(box).find("entfernt") != std::string::npos)
            done = box;
    }
    ASSERT_NE(done, nullptr) << "no closing box";
    press(done, IDOK);
    EXPECT_TRUE(waitUntilGone(installed("uninstall.exe")));
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == before) << differences(before, after);
}

// A large installation over an earlier one, cancelled on the progress page
// while its files are being written: Yes undoes the run, and the prefix is
// as the earlier installation left it, every file byte for byte (the two
// the large setup replaced among them), every key and link.
TEST_F(UninstallTest,
       CancelledHalfWayOverAnEarlierInstallationLeavesItAsItWas) {
    install();
    const std::map<std::string, std::string> earlier = snapshot();
    const std::string large = installed("large");
    int filesAtCancel = -1;
    WalkPlan plan;
    plan.installDir = InstallDir;
    plan.endsOnProgress = true;
    plan.duringProgress = [&](ChildProcess& child, HWND frame, HWND) {
        if (filesAtCancel >= 0) return true;
        const int files = countFiles(large);
        if (files < LargeFiles / 4) return true;
        filesAtCancel = files;
        postClick(GetDlgItem(frame, IDC_FRAME_CANCEL));
        std::string caption, text;
        return child.answerMessageBox(20000, &caption, &text, IDYES, frame);
    };
    WizardWalker walker(artifactDirectory("screenshots-e2e-cancel"));
    // The walk fails if the finish page comes up: the run was not stopped.
    ASSERT_TRUE(walker.walk(setupPath("LyrentaSetup-large.exe"), plan))
        << walker.error();
    ASSERT_GE(filesAtCancel, LargeFiles / 4);
    EXPECT_LT(filesAtCancel, LargeFiles);
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == earlier) << differences(earlier, after);
}

// A package whose CRC holds but one of whose files cannot be inflated,
// installed unattended: exit 1, the log names the file and what was
// undone, and nothing of the run is left.
TEST_F(UninstallTest, ADamagedEntryUnderSilentExitsOneAndLeavesNothing) {
    const std::map<std::string, std::string> before = snapshot();
    std::string target;
    const std::string setup = setupWithADamagedEntry(&target);
    ASSERT_FALSE(setup.empty());
    const std::string log = std::string(WorkFolder) + "\\damaged-entry.log";
    EXPECT_EQ(run("\"" + setup + "\" /S /LOG=" + log + " /D=" + InstallDir), 1);
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == before) << differences(before, after);
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find(target), std::string::npos) << text;
    EXPECT_NE(text.find("undone: file written: " + installed("Lyrenta.exe")),
              std::string::npos)
        << text;
    DeleteFileA(setup.c_str());
}

// The setup killed (TerminateProcess) inside its links stage, as soon as
// its log tells of the first link: the record already names each link
// written, and the uninstaller removes every one of them with the rest.
TEST_F(UninstallTest, KilledInTheLinksStageTheUninstallerRemovesEveryLink) {
    const std::map<std::string, std::string> before = snapshot();
    const std::string log = std::string(WorkFolder) + "\\killed.log";
    StartedProgram setup;
    ASSERT_TRUE(setup.start("\"" + setupPath() + "\" /S /LOG=" + log +
                            " /D=" + InstallDir));
    std::string atKill;
    const DWORD start = GetTickCount();
    while (atKill.empty() && setup.exitCode(0) == -1 &&
           GetTickCount() - start < 60000) {
        const std::string text = readWholeFile(log);
        if (text.find("link created: ") != std::string::npos) {
            setup.kill();
            atKill = text;
        }
    }
    ASSERT_FALSE(atKill.empty()) << "no link while the setup ran";
    // Inside the stage: the registry stage had not begun.
    ASSERT_EQ(atKill.find("stage 12"), std::string::npos) << atKill;
    ASSERT_TRUE(fileExists(installed("uninstall.exe")));

    EXPECT_EQ(run("\"" + installed("uninstall.exe") +
                  "\" /S \"/LOG=" + logPath() + "\""),
              0);
    EXPECT_TRUE(waitUntilGone(installed("uninstall.exe")));
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_TRUE(after == before) << differences(before, after) << atKill;
}

}  // namespace
