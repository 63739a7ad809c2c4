// The installation engine and the uninstaller against each other: the
// sample package installed by the worker (its record written by the
// stages themselves), then removed, with the registry roots redirected and
// the system and shell folders in a scratch folder.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DeleteTree.h"
#include "core/RegistryKey.h"
#include "core/Thread.h"
#include "install/InstallRecordFile.h"
#include "install/PayloadExtraction.h"
#include "install/InstallWorker.h"
#include "settings/ConnectionSettings.h"
#include "settings/InstallOptions.h"
#include "tests/unit/install/InstallTestKit.h"
#include "tests/unit/uninstall/MachineSnapshot.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/UninstallNames.h"

namespace {

constexpr char Mp3Handler[] = "Foreign.mp3";
constexpr char CdCommand[] = "cdplayer.exe /play %1";
constexpr char LibraryBytes[] = "the system's runtime library";

class InstallRoundTripTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        installDir = path("Program Files\\Lyrenta");
        package.addWholeSample();
        // The shared library, as the system already has it (the same
        // bytes: the library is never removed, its count is).
        package.add("/files/Windows/System/MSVCRT.dll", LibraryBytes);
        ASSERT_TRUE(package.open());
        options.reset(new InstallOptions(package.archive()));

        // What was there before: another program's ".mp3" handler, an
        // audio CD command, the shared library's count, another log-on
        // entry, a user's own file in the installation folder.
        setStoredValue(HKEY_CLASSES_ROOT, ".mp3", "", REG_SZ, Mp3Handler);
        setStoredValue(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", "",
                       REG_SZ, CdCommand);
        std::string library;
        ASSERT_TRUE(folders().sharedSystemLibraryPath(&library));
        setStoredValue(HKEY_LOCAL_MACHINE, RegKeySharedDlls, library.c_str(),
                       REG_DWORD, std::string("\x02\0\0\0", 4));
        ASSERT_TRUE(writeFileBytes(library, LibraryBytes));
        setStoredValue(HKEY_CURRENT_USER, RegKeyRun, "Other", REG_SZ,
                       "other.exe");
        // Every Windows has the list of installed programs.
        RegistryKey programs;
        ASSERT_EQ(
            programs.create(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                            "Uninstall"),
            ERROR_SUCCESS);
        ASSERT_EQ(ERROR_SUCCESS,
                  SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
        ASSERT_TRUE(writeFileBytes(installDir + "\\mine.txt", "my notes"));
    }

    // With `stop`, the run is expected to be stopped (when the test sets
    // it) and to undo itself.
    void install(uint32_t shortcutMask = 0x7,
                 const SharedFlag* stop = nullptr) {
        InstallChoices choices;
        std::memset(&choices, 0, sizeof choices);
        std::strcpy(choices.installDir, installDir.c_str());
        choices.fileTypeMask = 0x5F;  // with the audio CD command
        choices.shortcutMask = shortcutMask;
        setConnectionDefaults(choices.connection);
        choices.connection.ConnectionType = 1;
        InstallEnvironment environment;
        environment.choices = &choices;
        environment.options = options.get();
        environment.catalog = catalog.get();
        environment.package = &package.archive();
        environment.languageChoice = "english";
        environment.services = services();
        environment.stop = stop;
        environment.rollBackOnFailure = stop != nullptr;
        ASSERT_EQ(stop != nullptr ? ExtractCancelled : 0,
                  InstallWorker(environment).run());
    }

    // `quiet`: items kept are expected, not failures.
    int uninstall(bool quiet = false) {
        UninstallContext context;
        context.installDir = longPathOf(installDir);
        context.scope = systemRemovalScope(context.installDir, folders());
        context.boxes = &boxes();
        context.originalProgram = installDir + "\\" + UninstallExecutable;
        context.options.silent = true;
        Uninstaller uninstaller(context);
        int result = uninstaller.run();
        uninstaller.finish();
        for (const KeptItem& item : uninstaller.report().kept)
            if (!quiet) ADD_FAILURE() << describeKept(item);
        return result;
    }

    // Stops where a kill after the removal's steps would: the record, the
    // program's own file and the install note are still there.
    void uninstallStoppedBeforeTheEnd() {
        UninstallContext context;
        context.installDir = longPathOf(installDir);
        context.scope = systemRemovalScope(context.installDir, folders());
        context.boxes = &boxes();
        context.options.silent = true;
        Uninstaller uninstaller(context);
        EXPECT_EQ(uninstaller.run(), ExitRemoved);
    }

    std::string value(HKEY root, const char* key, const char* name) {
        RegistryKey open;
        std::string bytes;
        if (open.open(root, key) != ERROR_SUCCESS ||
            open.queryBytes(name, &bytes) != ERROR_SUCCESS)
            return "(none)";
        return bytes;
    }

    DWORD sharedCount() {
        std::string library;
        folders().sharedSystemLibraryPath(&library);
        std::string bytes =
            value(HKEY_LOCAL_MACHINE, RegKeySharedDlls, library.c_str());
        DWORD count = 0;
        if (bytes.size() != 4) return 0xFFFFFFFFu;
        std::memcpy(&count, bytes.data(), 4);
        return count;
    }

    EnglishCatalog catalog;
    MemoryPackage package;
    std::unique_ptr<InstallOptions> options;
    std::string installDir;
};

TEST_F(InstallRoundTripTest, InstallThenUninstallLeavesTheMachineAsItWas) {
    for (int installs : {1, 2}) {
        SCOPED_TRACE(installs);
        std::map<std::string, std::string> before =
            machineSnapshot(scratch().path());
        for (int i = 0; i < installs; ++i) install();
        ASSERT_NE(machineSnapshot(scratch().path()), before);
        ASSERT_TRUE(pathExists(installRecordPath(installDir)));
        RegistryKey mp3;
        ASSERT_EQ(ERROR_SUCCESS, mp3.open(HKEY_CLASSES_ROOT, ".mp3"));
        std::string old;
        ASSERT_EQ(ERROR_SUCCESS, mp3.queryBytes(RegValueOldHandler, &old));
        EXPECT_EQ(old, Mp3Handler);

        EXPECT_EQ(uninstall(), ExitRemoved);
        EXPECT_EQ(machineSnapshot(scratch().path()), before);
    }
}

// Lines appended to a real record by whoever can write to the installation
// folder: old data chosen for the values the uninstaller would write back,
// extra raises of the shared count. None of it is written; the uninstall
// still leaves the machine exactly as it was (the foreign count 2 stays).
TEST_F(InstallRoundTripTest, LinesAppendedToTheRecordWriteNothingForeign) {
    const std::string evil = "\"C:\\evil.exe\"";
    struct Case {
        const char* name;
        RecordRoot root;
        const char* key;
        const char* value;
        int sharedLines;
    };
    const Case cases[] = {
        {"the log-on entry", RecordRoot::CurrentUser, RegKeyRun,
         RegValueQuickStart, 0},
        {"the open command", RecordRoot::ClassesRoot,
         "Lyrenta.File\\shell\\Open\\command", "", 0},
        {"the uninstall command", RecordRoot::LocalMachine, RegKeyUninstall,
         RegValueUninstallString, 0},
        {"three more raises of the shared count", RecordRoot::CurrentUser,
         nullptr, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> before =
            machineSnapshot(scratch().path());
        install();
        std::string lines;
        if (c.key != nullptr) {
            // What the value holds now, so that the line passes as ours.
            const std::string now =
                value(recordRootKey(c.root), c.key, c.value);
            ASSERT_NE(now, "(none)");
            const RecordValue written{REG_SZ, now};
            const RecordValue chosen{REG_SZ, evil};
            lines += formatRecordLine(
                RecordItem::value(c.root, c.key, c.value, written, &chosen));
        }
        std::string library;
        ASSERT_TRUE(folders().sharedSystemLibraryPath(&library));
        for (int i = 0; i < c.sharedLines; ++i)
            lines +=
                formatRecordLine(RecordItem::sharedLibrary(library, false));
        std::string record;
        ASSERT_TRUE(readWholeFile(installRecordPath(installDir), &record));
        ASSERT_TRUE(
            writeFileBytes(installRecordPath(installDir), record + lines));

        uninstall(true);
        std::map<std::string, std::string> after =
            machineSnapshot(scratch().path());
        for (const auto& entry : after)
            EXPECT_EQ(entry.second.find("evil"), std::string::npos)
                << entry.first;
        EXPECT_EQ(sharedCount(), 2u);
        EXPECT_EQ(after, before);
    }
}

// The uninstall is stopped after its steps, before the end, and run
// again: the second run finishes without taking anything back twice (the
// foreign count 2 stays 2, not 1).
TEST_F(InstallRoundTripTest, AnUninstallRunAgainUndoesNothingTwice) {
    std::map<std::string, std::string> before =
        machineSnapshot(scratch().path());
    install();
    ASSERT_EQ(sharedCount(), 3u);
    uninstallStoppedBeforeTheEnd();
    EXPECT_EQ(sharedCount(), 2u);
    ASSERT_TRUE(pathExists(installRecordPath(installDir)));
    EXPECT_EQ(uninstall(true), ExitRemoved);
    EXPECT_EQ(sharedCount(), 2u);
    EXPECT_EQ(machineSnapshot(scratch().path()), before);
}

// A second installation stopped in its links stage undoes itself, its
// raise of the shared count among it: the uninstall then lowers the count
// once, back to the foreign 2, and leaves the machine as it was.
TEST_F(InstallRoundTripTest, ARunUndoneIsNotTakenBackAgainByTheUninstall) {
    const std::map<std::string, std::string> before =
        machineSnapshot(scratch().path());
    install();
    ASSERT_EQ(sharedCount(), 3u);
    SharedFlag stop;
    folders().onLookUp = [&](int) { stop.set(); };
    install(0x7, &stop);
    folders().onLookUp = nullptr;
    EXPECT_EQ(sharedCount(), 3u);
    EXPECT_EQ(uninstall(), ExitRemoved);
    EXPECT_EQ(sharedCount(), 2u);
    EXPECT_EQ(machineSnapshot(scratch().path()), before);
}

// The installation folder deleted by hand (its record with it), the
// player installed again: the second record found only the player's own
// handlers and counts. The uninstall gives ".mp3" and the audio CD command
// back what the registry kept aside, and lowers the count by both raises.
TEST_F(InstallRoundTripTest,
       AfterTheFolderWasDeletedByHandTheHandlersComeBack) {
    install();
    ASSERT_EQ(deleteTree(installDir.c_str(), false), DeleteTreeDone);
    ASSERT_TRUE(CreateDirectoryA(installDir.c_str(), nullptr));
    ASSERT_TRUE(writeFileBytes(installDir + "\\mine.txt", "my notes"));
    install();
    ASSERT_EQ(sharedCount(), 4u);
    EXPECT_EQ(uninstall(true), ExitRemoved);
    EXPECT_EQ(value(HKEY_CLASSES_ROOT, ".mp3", ""), Mp3Handler);
    EXPECT_EQ(value(HKEY_CLASSES_ROOT, ".mp3", RegValueOldHandler), "(none)");
    EXPECT_EQ(value(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", ""),
              CdCommand);
    EXPECT_EQ(value(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\oldcommand", ""),
              "(none)");
    EXPECT_EQ(sharedCount(), 2u);
    EXPECT_EQ(value(HKEY_CURRENT_USER, RegKeyRun, RegValueQuickStart),
              "(none)");
    EXPECT_EQ(
        value(HKEY_LOCAL_MACHINE, RegKeyUninstall, RegValueUninstallString),
        "(none)");
}

// Another program acts on the desktop while the links stage runs (when
// the stage asks for the quick-launch folder, the group's and desktop's
// links are written): it adds a link of its own and rewrites a file of the
// user's. By then the record already names every link written so far (a
// kill here leaves no link unnamed), and never names what the other
// program did: the uninstall removes ours and keeps theirs.
TEST_F(InstallRoundTripTest, TheLinksStageRecordsItsOwnLinksAsItWritesThem) {
    const std::string group =
        folders().startMenu + "\\Programs\\Lyrenta\\Lyrenta.lnk";
    const std::string ours = folders().desktop + "\\Start Lyrenta.lnk";
    const std::string theirs = folders().desktop + "\\Other Player.lnk";
    const std::string notes = folders().desktop + "\\notes.txt";
    ASSERT_TRUE(writeFileBytes(notes, "the user's notes"));
    std::string recordMidStage;
    folders().onLookUp = [&](int csidl) {
        if (csidl != CSIDL_APPDATA || !pathExists(ours) ||
            !recordMidStage.empty())
            return;
        readWholeFile(installRecordPath(installDir), &recordMidStage);
        writeFileBytes(theirs, "another program's link");
        writeFileBytes(notes, "the user's notes, longer now");
    };
    install();
    folders().onLookUp = nullptr;
    ASSERT_FALSE(recordMidStage.empty()) << "the stage never got that far";

    std::vector<RecordItem> items;
    ASSERT_EQ(RecordRead, parseInstallRecord(recordMidStage, &items, nullptr));
    auto names = [](const std::vector<RecordItem>& list,
                    const std::string& path) {
        for (const RecordItem& item : list)
            if (item.kind == RecordItem::Link && item.path == path) return true;
        return false;
    };
    EXPECT_TRUE(names(items, group));
    EXPECT_TRUE(names(items, ours));

    std::string record;
    ASSERT_TRUE(readWholeFile(installRecordPath(installDir), &record));
    EXPECT_EQ(std::string::npos, record.find("Other%20Player")) << record;
    EXPECT_EQ(std::string::npos, record.find("notes.txt")) << record;

    EXPECT_EQ(uninstall(), ExitRemoved);
    EXPECT_FALSE(pathExists(ours));
    EXPECT_FALSE(pathExists(group));
    EXPECT_EQ("another program's link", readFileBytes(theirs));
    EXPECT_EQ("the user's notes, longer now", readFileBytes(notes));
}

}  // namespace
