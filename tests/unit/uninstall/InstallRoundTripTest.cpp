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

#include "install/InstallRecordFile.h"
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

class InstallRoundTripTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        installDir = path("Program Files\\Lyrenta");
        package.addWholeSample();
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

    void install(uint32_t shortcutMask = 0x7) {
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
        ASSERT_EQ(0, InstallWorker(environment).run());
    }

    int uninstall() {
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
            ADD_FAILURE() << describeKept(item);
        return result;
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
