// The uninstaller in this process under Wine, with the registry roots
// redirected and the installation, its link folders and the system's
// shared-library count inside a scratch folder. An installation is made
// here with the record writer the installation steps use, so that the test
// checks the two against each other.

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/gui/support/TestPaths.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/MessageBoxes.h"
#include "core/RegistryKey.h"
#include "core/ChangeRecorder.h"
#include "core/Handles.h"
#include "install/InstallRecordFile.h"
#include "install/TargetFiles.h"
#include "setup/SingleInstance.h"
#include "tests/unit/settings/WineScratch.h"
#include "tests/unit/uninstall/MachineSnapshot.h"
#include "uninstall/FolderLanguageCatalog.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/UninstallNames.h"

namespace {

constexpr char Prefs[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
constexpr char Uninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";
constexpr char SharedDlls[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Answers every box and keeps what it was shown.
class BoxRecorder : public MessageBoxes {
public:
    struct Box {
        std::string text, caption;
        UINT type;
    };
    explicit BoxRecorder(int answer) : answer_(answer) {}
    int show(HWND, const char* text, const char* caption, UINT type) override {
        boxes.push_back({text, caption, type});
        return answer_;
    }
    std::vector<Box> boxes;

private:
    int answer_;
};

bool writeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

std::string readStoredFile(const std::string& path) {
    std::string bytes;
    readWholeFile(path, &bytes);
    return bytes;
}

std::string sourceFile(const char* relative) {
    const char* root = std::getenv("LYRENTA_SOURCE_DIR");
    std::string bytes;
    if (root != nullptr)
        readWholeFile(std::string("Z:") + root + "/" + relative, &bytes);
    return bytes;
}

class UninstallerTest : public WineSettingsTest {
protected:
    void SetUp() override {
        WineSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        dir_ = scratch().file("Lyrenta Player");
        startMenu_ = scratch().file("Start Menu");
        desktop_ = scratch().file("Desktop");
        group_ = startMenu_ + "\\Programs\\Lyrenta";
        CreateDirectoryA(dir_.c_str(), nullptr);
        CreateDirectoryA(startMenu_.c_str(), nullptr);
        CreateDirectoryA(desktop_.c_str(), nullptr);
        char system[MAX_PATH];
        GetSystemDirectoryA(system, MAX_PATH);
        library_ = std::string(system) + "\\msvcrt.dll";

        // What was there before: another program's ".mp3" handler, the
        // audio CD command, the library's count, a user's file.
        setStoredValue(HKEY_CLASSES_ROOT, ".mp3", "", REG_SZ, "Foreign.mp3");
        setStoredValue(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", "",
                       REG_SZ, "cdplayer.exe /play %1");
        std::string three("\x03\0\0\0", 4);
        setStoredValue(HKEY_LOCAL_MACHINE, SharedDlls, library_.c_str(),
                       REG_DWORD, three);
        setStoredValue(HKEY_CURRENT_USER, RunKey, "Other", REG_SZ, "other.exe");
        // Every Windows has the list of installed programs.
        RegistryKey programs;
        ASSERT_EQ(
            programs.create(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                            "Uninstall"),
            ERROR_SUCCESS);
        writeFile(dir_ + "\\mine.txt", "the user's own notes");
    }

    std::map<std::string, std::string> snapshot() {
        return machineSnapshot(scratch().path());
    }

    void value(InstallRecordFile& record, RecordRoot root, const char* key,
               const char* name, const std::string& bytes,
               DWORD type = REG_SZ) {
        RecordedKey open(&record);
        ASSERT_EQ(open.create(recordRootKey(root), key), ERROR_SUCCESS);
        // A byte after the data that is not NUL: exactly `bytes` is stored.
        std::string data = bytes + '\x7f';
        open.setValue(name, type, data.data(), DWORD(bytes.size()));
    }

    // Through the extraction's own way of creating files.
    void file(InstallRecordFile& record, const std::string& path,
              const std::string& bytes) {
        TargetFiles files(dir_ + "\\", &record);
        KernelHandle handle;
        bool existed = false;
        ASSERT_EQ(files.create(path, true, &handle, &existed),
                  TargetFiles::Created)
            << path;
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(handle.get(), bytes.data(), DWORD(bytes.size()),
                              &written, nullptr));
        files.finish(&handle, path, existed);
    }

    void link(InstallRecordFile& record, const std::string& path,
              const std::string& bytes) {
        bool existed = pathExists(path);
        ASSERT_TRUE(writeFile(path, bytes)) << path;
        uint64_t size = 0, time = 0;
        ASSERT_TRUE(fileStamp(path, &size, &time));
        record.linkWritten(path, existed, size, time);
    }

    void folder(InstallRecordFile& record, const std::string& path) {
        if (CreateDirectoryA(path.c_str(), nullptr)) record.folderCreated(path);
    }

    // What the installation's steps do, in their order, each writing its
    // line to the record.
    void install() {
        InstallRecordFile record;
        ASSERT_TRUE(record.open(installRecordPath(dir_)));
        record.installationBegins(dir_);
        folder(record, dir_ + "\\system");
        file(record, dir_ + "\\Lyrenta.exe", "player");
        file(record, dir_ + "\\readme.txt", "read me");
        file(record, dir_ + "\\uninstall.exe", "uninstaller");
        file(record, dir_ + "\\system\\english.lng",
             sourceFile("sample/files/system/english.lng"));
        file(record, dir_ + "\\system\\deutsch.lng",
             sourceFile("sample/files/system/deutsch.lng"));
        folder(record, dir_ + "\\skins");

        DWORD count = 0, size = sizeof count;
        RegistryKey shared;
        bool counted =
            shared.create(HKEY_LOCAL_MACHINE, SharedDlls) == ERROR_SUCCESS &&
            shared.queryValue(library_.c_str(), &count, &size) == ERROR_SUCCESS;
        shared.setDword(library_.c_str(), count + 1);
        record.sharedLibraryRaised(library_, counted);

        // File types: the foreign handler moves to "Lyrenta_Old".
        value(record, RecordRoot::ClassesRoot, "Lyrenta.File", "",
              "Lyrenta File");
        value(record, RecordRoot::ClassesRoot,
              "Lyrenta.File\\shell\\Open\\command", "",
              "\"" + dir_ + "\\Lyrenta.exe\" \"%1\"");
        RegistryKey mp3;
        mp3.open(HKEY_CLASSES_ROOT, ".mp3", KEY_READ);
        std::string old;
        DWORD type = 0;
        if (mp3.queryBytes("", &old, &type) == ERROR_SUCCESS &&
            old != "Lyrenta.File")
            value(record, RecordRoot::ClassesRoot, ".mp3", "Lyrenta_Old", old);
        value(record, RecordRoot::ClassesRoot, ".mp3", "", "Lyrenta.File");
        value(record, RecordRoot::ClassesRoot, ".pls", "", "Lyrenta.PlayList");
        RegistryKey cd;
        cd.open(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", KEY_READ);
        if (cd.queryBytes("", &old, &type) == ERROR_SUCCESS &&
            old.find("Lyrenta.exe") == std::string::npos)
            value(record, RecordRoot::ClassesRoot,
                  "AudioCD\\shell\\play\\oldcommand", "", old);
        value(record, RecordRoot::ClassesRoot, "AudioCD\\shell\\play\\command",
              "", "\"" + dir_ + "\\Lyrenta.exe\" /cdinsert %1");

        // Links.
        std::string programs = startMenu_ + "\\Programs";
        folder(record, programs);
        folder(record, group_);
        for (const std::string& link :
             {group_ + "\\Lyrenta.lnk", group_ + "\\Uninstall Lyrenta.lnk",
              desktop_ + "\\Start Lyrenta.lnk"}) {
            this->link(record, link, "link to " + dir_);
        }

        // Registry: preferences, log-on entry, uninstall entry.
        value(record, RecordRoot::CurrentUser, Prefs, "LyrentaPath",
              dir_ + std::string(1, '\0'));
        value(record, RecordRoot::CurrentUser, Prefs, "Language",
              std::string("Deutsch") + '\0');
        value(record, RecordRoot::CurrentUser, RunKey, "LyrentaQuickStart",
              "\"" + dir_ + "\\lystart.exe\" -nostick");
        value(record, RecordRoot::LocalMachine, Uninstall, "DisplayName",
              "Lyrenta");
        value(record, RecordRoot::LocalMachine, Uninstall, "UninstallString",
              "\"" + dir_ + "\\uninstall.exe\"");
    }

    UninstallContext context(bool silent, MessageBoxes& boxes) {
        UninstallContext c;
        c.boxes = &boxes;
        c.installDir = dir_;
        c.scope.startMenu = startMenu_;
        c.scope.programGroup = group_;
        c.scope.linkFolders = {group_, desktop_};
        c.scope.sharedLibraries = {library_};
        c.originalProgram = dir_ + "\\uninstall.exe";
        c.options.silent = silent;
        return c;
    }

    std::string dir_, startMenu_, desktop_, group_, library_;
};

// Install once or twice, let the user change one installed file, remove:
// everything of ours goes, everything that was there before is back.
TEST_F(UninstallerTest, InstallThenUninstallLeavesTheMachineAsItWas) {
    for (int installs : {1, 2}) {
        SCOPED_TRACE(installs);
        std::map<std::string, std::string> before = snapshot();
        for (int i = 0; i < installs; ++i) install();
        ASSERT_NE(snapshot(), before);
        writeFile(dir_ + "\\readme.txt", "read me, with the user's notes");

        FolderLanguageCatalog catalog(dir_ + "\\system");
        catalog.selectFallbackLanguage("English");
        ASSERT_EQ(catalog.selectLanguage("Deutsch"), 0);
        BoxRecorder boxes(IDYES);
        UninstallContext c = context(false, boxes);
        c.catalog = &catalog;
        Uninstaller uninstaller(c);
        ASSERT_EQ(uninstaller.run(), ExitRemoved) << [&] {
            std::string kept;
            for (const KeptItem& item : uninstaller.report().kept)
                kept += describeKept(item) + "\n";
            for (const BoxRecorder::Box& box : boxes.boxes)
                kept += "box: " + box.text + "\n";
            return kept;
        }();
        uninstaller.finish();

        // One question in the installed language, one closing box that
        // lists the changed file.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].caption, "Lyrenta deinstallieren");
        EXPECT_EQ(boxes.boxes[0].type & MB_TYPEMASK, UINT(MB_YESNO));
        EXPECT_NE(boxes.boxes[1].text.find(dir_ + "\\readme.txt"),
                  std::string::npos)
            << boxes.boxes[1].text;

        std::map<std::string, std::string> after = snapshot();
        std::string kept = "file " + dir_ + "\\readme.txt";
        EXPECT_EQ(after[kept], "read me, with the user's notes");
        after.erase(kept);
        EXPECT_EQ(after, before);
        DeleteFileA((dir_ + "\\readme.txt").c_str());
    }
}

TEST_F(UninstallerTest, ARefusedRecordRemovesNothing) {
    install();
    std::string record;
    ASSERT_TRUE(readWholeFile(installRecordPath(dir_), &record));
    std::string outside = scratch().file("outside.txt");
    writeFile(outside, "not the installation's");
    struct Case {
        const char* name;
        std::string record;  // empty: no record at all
    };
    const Case cases[] = {
        {"missing", ""},
        {"damaged", record.substr(0, record.size() / 2) + "\n#\n"},
        {"edited to name another file",
         record + formatRecordLine(RecordItem::file(outside, false, 22, 0))},
        {"edited to name another key",
         record + formatRecordLine(RecordItem::key(RecordRoot::CurrentUser,
                                                   "Software\\Other"))},
        {"of another folder",
         std::string(InstallRecordHeader) + "\n" +
             formatRecordLine(RecordItem::begin(scratch().path())) +
             record.substr(record.find('\n') + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(installRecordPath(dir_).c_str());
        if (!c.record.empty()) {
            ASSERT_TRUE(writeFile(installRecordPath(dir_), c.record));
        }
        std::map<std::string, std::string> before = snapshot();
        for (bool silent : {false, true}) {
            BoxRecorder boxes(IDYES);
            Uninstaller uninstaller(context(silent, boxes));
            EXPECT_EQ(uninstaller.run(), ExitFailed);
            uninstaller.finish();
            EXPECT_EQ(snapshot(), before);
            // One clear box, naming the record, and none when silent.
            ASSERT_EQ(boxes.boxes.size(), silent ? 0u : 1u);
            if (!silent) {
                EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK,
                          UINT(MB_ICONERROR));
                EXPECT_NE(boxes.boxes[0].text.find(dir_), std::string::npos)
                    << boxes.boxes[0].text;
            }
        }
    }
}

// A setup installing (or another uninstaller) holds the machine: the
// removal is refused before it asks anything, nothing goes, and the box says
// why in the installed language, or in English without a catalogue. Run by
// the uninstaller_guard_tests entry, which no other program of the build's
// prefix that claims the machine runs beside.
TEST_F(UninstallerTest, WhileAnInstallationRunsNothingIsRemoved) {
    if (std::getenv("LYRENTA_GUARD_TESTS") == nullptr)
        GTEST_SKIP() << "run by uninstaller_guard_tests";
    install();
    std::map<std::string, std::string> before = snapshot();
    HANDLE setup =
        CreateMutexA(nullptr, FALSE, "Global\\LyrentaSetup.Installation");
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // Outside the folders the snapshot covers.
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string log = std::string(temp) + "lyrenta-guard-" +
                            std::to_string(GetCurrentProcessId()) + ".log";
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "asking");
        BoxRecorder boxes(IDYES);
        UninstallContext c = context(silent, boxes);
        c.options.logPath = log;
        Uninstaller uninstaller(c);
        EXPECT_EQ(uninstaller.runAlone(), ExitFailed);
        uninstaller.finish();
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(boxes.boxes.size(), silent ? 0u : 1u);
        if (!silent) {
            EXPECT_EQ(boxes.boxes[0].text,
                      "Lyrenta is being installed or removed on this computer "
                      "right now.\r\nNothing was removed. Please try again "
                      "once that has finished.");
        }
        EXPECT_NE(readStoredFile(log).find(
                      "refused: another installation or removal is running"),
                  std::string::npos);
    }
    CloseHandle(setup);
    DeleteFileA(log.c_str());
}

// "/LOG=" naming the record, a program of the installation or its folder,
// under any spelling: the log would be written over it (a No or a refusal
// writes one too), and the installation could no longer be removed. Refused
// before anything is written or removed.
TEST_F(UninstallerTest, ALogInsideTheInstallationIsRefused) {
    install();
    const std::map<std::string, std::string> before = snapshot();
    std::string shouted = dir_;
    for (char& c : shouted) c = char(toupper(static_cast<unsigned char>(c)));
    std::string slashed = dir_;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const std::string logs[] = {
        installRecordPath(dir_),
        shouted + "\\UNINSTALL.EXE",
        slashed + "/Lyrenta.exe",
        dir_ + "\\system\\..\\readme.txt.",
        dir_,
    };
    for (bool silent : {false, true}) {
        for (const std::string& log : logs) {
            SCOPED_TRACE(log + (silent ? " (silent)" : ""));
            BoxRecorder boxes(IDNO);
            UninstallContext c = context(silent, boxes);
            c.options.logPath = log;
            Uninstaller uninstaller(c);
            EXPECT_EQ(uninstaller.runAlone(), ExitFailed);
            uninstaller.finish();
            EXPECT_EQ(snapshot(), before);
            ASSERT_EQ(boxes.boxes.size(), silent ? 0u : 1u);
            if (!silent) {
                EXPECT_NE(boxes.boxes[0].text.find(log), std::string::npos)
                    << boxes.boxes[0].text;
            }
        }
    }
}

// The removal holds the machine until it is finished: finish() removes the
// record and the folder, which a setup started in between would write
// into. Run by the uninstaller_guard_tests entry.
TEST_F(UninstallerTest, TheMachineStaysClaimedUntilTheRemovalIsFinished) {
    if (std::getenv("LYRENTA_GUARD_TESTS") == nullptr)
        GTEST_SKIP() << "run by uninstaller_guard_tests";
    install();
    BoxRecorder boxes(IDYES);
    {
        Uninstaller uninstaller(context(true, boxes));
        ASSERT_EQ(uninstaller.runAlone(), ExitRemoved);
        for (bool finished : {false, true}) {
            SCOPED_TRACE(finished ? "finished" : "before finish()");
            if (finished) uninstaller.finish();
            InstallationGuard setup;
            EXPECT_EQ(setup.claim(), InstallationClaim::AnotherRunning);
        }
    }
    InstallationGuard next;
    EXPECT_EQ(next.claim(), InstallationClaim::Claimed);
}

TEST_F(UninstallerTest, AnsweringNoRemovesNothing) {
    install();
    std::map<std::string, std::string> before = snapshot();
    BoxRecorder boxes(IDNO);
    Uninstaller uninstaller(context(false, boxes));
    EXPECT_EQ(uninstaller.run(), ExitCancelled);
    uninstaller.finish();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UninstallerTest, TheLogSaysWhatWasDoneAndWhatWasKept) {
    install();
    writeFile(dir_ + "\\readme.txt", "changed");
    BoxRecorder boxes(IDYES);
    UninstallContext c = context(true, boxes);
    c.options.logPath = scratch().file("uninstall.log");
    Uninstaller uninstaller(c);
    ASSERT_EQ(uninstaller.run(), ExitRemoved);
    EXPECT_TRUE(boxes.boxes.empty());
    std::string log;
    ASSERT_TRUE(readWholeFile(c.options.logPath, &log));
    for (const std::string& line : std::vector<std::string>{
             "removed file " + dir_ + "\\Lyrenta.exe",
             "kept " + dir_ + "\\readme.txt: changed since the installation",
             "restored HKCR\\.mp3 (default)",
             "removed once the uninstaller has exited: " + dir_ +
                 "\\uninstall.exe",
             std::string("outcome: removed")})
        EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n"
                                                              << log;
    // The program's own file waits for finish().
    EXPECT_TRUE(pathExists(dir_ + "\\uninstall.exe"));
    uninstaller.finish();
    EXPECT_FALSE(pathExists(dir_ + "\\uninstall.exe"));
    EXPECT_FALSE(pathExists(installRecordPath(dir_)));
}

// Enough files for the executor to share them out between threads, in
// folders whose files the shares cut through: each step is reported in the
// plan's order with its own outcome, a file in use stays (and so does its
// folder, for the retry: "b" holds it, "a" holds "b"), the program's own
// file waits (and so does "c" that holds it).
TEST_F(UninstallerTest, ManyFilesAreReportedInThePlansOrder) {
    const std::vector<std::string> folders = {dir_ + "\\a", dir_ + "\\a\\b",
                                              dir_ + "\\c"};
    for (const std::string& folder : folders)
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const std::string inUse = dir_ + "\\a\\b\\f0077.dat";
    const std::string own = dir_ + "\\c\\f0002.dat";
    RemovalPlan plan;
    std::vector<std::string> expected;
    // Newest first: the deepest folder's files, then the folder.
    const int counts[] = {90, 150, 40};  // files of b, a, c
    const std::string order[] = {folders[1], folders[0], folders[2]};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < counts[f]; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "\\f%04d.dat", i);
            RemovalStep step;
            step.action = RemovalStep::RemoveFile;
            step.path = order[f] + name;
            step.base = dir_;
            // One planned file is gone already: removed all the same.
            if (i != 33) {
                ASSERT_TRUE(writeFile(step.path, "x")) << step.path;
            }
            plan.steps.push_back(step);
            if (step.path != inUse && step.path != own)
                expected.push_back("removed file " + step.path);
        }
        RemovalStep folder;
        folder.action = RemovalStep::RemoveFolder;
        folder.path = order[f];
        folder.base = dir_;
        plan.steps.push_back(folder);
    }
    KernelHandle held(CreateFileA(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    WindowsMachine machine;
    RemovalReport report;
    executeRemoval(plan, machine, {own}, &report);
    held.reset();

    EXPECT_EQ(report.done, expected);
    ASSERT_EQ(report.kept.size(), 1u);
    EXPECT_EQ(report.kept[0].what, inUse);
    EXPECT_EQ(report.kept[0].why, KeptItem::NotRemoved);
    ASSERT_EQ(report.deferred.size(), 1u);
    EXPECT_EQ(report.deferred[0].path, own);
    EXPECT_TRUE(pathExists(inUse));
    EXPECT_TRUE(pathExists(own));
    std::vector<std::string> retried;
    for (const RemovalStep& step : report.folderRetries)
        retried.push_back(step.path);
    EXPECT_EQ(retried,
              (std::vector<std::string>{folders[1], folders[0], folders[2]}));
}

// Whether this Wine refuses to delete a read-only file. Run as root it does
// not; the unprivileged run sets LYRENTA_REQUIRE_READ_ONLY so that the test
// cannot pass by being skipped.
bool readOnlyIsHonoured(const std::string& probe) {
    writeFile(probe, "probe");
    SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
    bool honoured = !DeleteFileA(probe.c_str());
    SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(probe.c_str());
    return honoured;
}

// A file the installation wrote that is read-only now (the user, or a
// program, set the attribute) is still the installation's: it goes.
TEST_F(UninstallerTest, AReadOnlyInstalledFileIsRemoved) {
    if (!readOnlyIsHonoured(scratch().file("probe"))) {
        if (std::getenv("LYRENTA_REQUIRE_READ_ONLY") != nullptr)
            FAIL() << "read-only files are deleted without a word in this run";
        GTEST_SKIP() << "Wine runs as root: see the unprivileged run";
    }
    install();
    const std::string player = dir_ + "\\Lyrenta.exe";
    ASSERT_TRUE(SetFileAttributesA(player.c_str(), FILE_ATTRIBUTE_READONLY));
    BoxRecorder boxes(IDYES);
    Uninstaller uninstaller(context(true, boxes));
    EXPECT_EQ(uninstaller.run(), ExitRemoved);
    uninstaller.finish();
    EXPECT_FALSE(pathExists(player));
    // A file left read-only would keep the scratch folder from going.
    SetFileAttributesA(player.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The build made "skins" of this installation folder a symbolic link to a
// folder beside it. The record names a file below it: that file, reached
// through the link, lies outside the installation and stays.
TEST(UninstallerLinkTest, NothingIsRemovedThroughALink) {
    const char* binary = std::getenv("LYRENTA_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    std::string root =
        std::string("Z:") + binary + "\\testdata\\uninstall-links";
    for (char& c : root)
        if (c == '/') c = '\\';
    const std::string dir = root + "\\install";
    const std::string outside = root + "\\outside\\base.lgf";
    ASSERT_TRUE(WindowsMachine().pathState(dir + "\\skins").reparsePoint);
    ASSERT_TRUE(writeFile(outside, "somebody else's skin"));
    ASSERT_TRUE(writeFile(dir + "\\Lyrenta.exe", "player"));
    {
        InstallRecordFile record;
        ASSERT_TRUE(record.open(installRecordPath(dir)));
        record.installationBegins(dir);
        record.folderCreated(dir + "\\skins");
        for (const std::string& file :
             {dir + "\\skins\\base.lgf", dir + "\\Lyrenta.exe"}) {
            uint64_t size = 0, time = 0;
            ASSERT_TRUE(fileStamp(file, &size, &time));
            record.fileWritten(file, false, size, time);
        }
    }
    BoxRecorder boxes(IDYES);
    UninstallContext context;
    context.installDir = dir;
    context.scope.installDir = dir;
    context.options.silent = true;
    context.boxes = &boxes;
    Uninstaller uninstaller(context);
    EXPECT_EQ(uninstaller.run(), ExitRemoved);
    uninstaller.finish();

    EXPECT_FALSE(pathExists(dir + "\\Lyrenta.exe"));
    EXPECT_EQ(readStoredFile(outside), "somebody else's skin");
    EXPECT_TRUE(WindowsMachine().pathState(dir + "\\skins").exists);
    int behindLink = 0;
    for (const KeptItem& item : uninstaller.report().kept)
        behindLink += item.why == KeptItem::BehindLink;
    EXPECT_EQ(behindLink, 2);
    DeleteFileA(outside.c_str());
    DeleteFileA(installRecordPath(dir).c_str());
}

// The links scripts/with-link-fixture makes fresh for the
// uninstaller_link_tests entry; the plain run skips these.
std::string linkFixture() {
    return environmentDirectory("LYRENTA_LINK_FIXTURE");
}

// Whether the entry itself is there (a link counts, whatever its target).
bool entryExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// A file link planted where the installation wrote its catalogue, leading
// to a file of the same size and time elsewhere (under Wine the link shows
// no reparse attribute): the file it leads to stays, and so does the link
// unless it can be removed as a link.
TEST(UninstallerLinkTest, APlantedFileLinkIsNeverDeletedThrough) {
    const std::string root = linkFixture();
    if (root.empty()) GTEST_SKIP() << "run by uninstaller_link_tests";
    const std::string dir = root + "\\record";
    const std::string link = dir + "\\system\\english.lng";
    ASSERT_TRUE(writeFile(dir + "\\Lyrenta.exe", "player"));
    {
        InstallRecordFile record;
        ASSERT_TRUE(record.open(installRecordPath(dir)));
        record.installationBegins(dir);
        record.folderCreated(dir + "\\system");
        // Recorded as it reads now: the link's target's size and time.
        for (const std::string& file : {link, dir + "\\Lyrenta.exe"}) {
            uint64_t size = 0, time = 0;
            ASSERT_TRUE(fileStamp(file, &size, &time));
            record.fileWritten(file, false, size, time);
        }
    }
    UninstallContext context;
    context.installDir = dir;
    context.scope.installDir = dir;
    context.options.silent = true;
    Uninstaller uninstaller(context);
    uninstaller.run();
    uninstaller.finish();

    EXPECT_EQ(readStoredFile(root + "\\outside\\english.lng"),
              "somebody else's catalogue\n");
    EXPECT_FALSE(pathExists(dir + "\\Lyrenta.exe"));
    bool keptAsLink = false;
    for (const KeptItem& item : uninstaller.report().kept)
        keptAsLink = keptAsLink ||
                     (item.what == link && item.why == KeptItem::BehindLink);
    // Kept (and said so), or removed as the link it is.
    EXPECT_TRUE(keptAsLink || !entryExists(link));
    EXPECT_EQ(keptAsLink, entryExists(link));
}

// While the uninstaller removes "skins", a hostile user swaps the folder for
// a link to a folder of files with the same names, sizes and times, and
// back, in a loop. Not one of the files behind the link may go.
TEST(UninstallerLinkTest, AFolderSwappedForALinkLosesNothingOutside) {
    const std::string root = linkFixture();
    if (root.empty()) GTEST_SKIP() << "run by uninstaller_link_tests";
    const std::string dir = root + "\\race\\install";
    const std::string outside = root + "\\race\\outside";
    constexpr int Files = 3000;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "f%04d", i);
        return std::string(text);
    };
    int metLink = 0;
    for (int i = 0; i < Files; ++i) {
        RemovalStep step;
        step.action = RemovalStep::RemoveFile;
        step.base = dir;
        step.path = dir + "\\skins\\" + name(i);
        RemovalReport report;
        WindowsMachine machine;
        executeStep(step, machine, &report);
        for (const KeptItem& item : report.kept)
            metLink += item.why == KeptItem::BehindLink;
    }
    // The swap really ran while the files went.
    EXPECT_GT(metLink, 0);
    int lost = 0;
    std::string names;
    for (int i = 0; i < Files; ++i) {
        if (pathExists(outside + "\\" + name(i))) continue;
        ++lost;
        names += " " + name(i);
    }
    EXPECT_EQ(lost, 0) << "of " << Files << " files outside:" << names;
}

}  // namespace
