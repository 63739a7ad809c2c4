// Start-up's two failures after the package check, run whole over a package
// of the test's own: a flat button class that cannot be registered ends the
// setup without a box, a frame that cannot be created shows the catalogue's
// error box. Each names its cause in a trace. A program of its own: start-up
// makes the player's store, once per process, under the redirected root.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DebugTrace.h"
#include "core/MessageBoxes.h"
#include "core/RandomNumbers.h"
#include "install/InstallServices.h"
#include "settings/ProfileStore.h"
#include "tests/gui/wizard/WizardTestKit.h"
#include "ui/FlatButton.h"
#include "install/SetupContext.h"
#include "setup/Startup.h"
#include "ui/WizardFrame.h"

namespace {

// Every trace line, whole.
class TraceLines : public Trace {
public:
    void write(const char* line) override { lines.push_back(line); }
    bool anyHolds(const char* words) const {
        for (const std::string& line : lines)
            if (line.find(words) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

class StartupFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        system_.install.boxes = &shell_.messageBoxes();
        system_.install.folders = &folders_;
        system_.install.trace = &traces_;
        system_.shell = &shell_;
        system_.restart = &restart_;
        system_.numbers = &numbers_;
        system_.profile = &profile_;
        package_.addWizardEntries("");
        ASSERT_TRUE(package_.open());
        ASSERT_TRUE(user_.ok());
        ASSERT_TRUE(machine_.ok());
    }
    void TearDown() override { skipFinalPage = false; }

    // The test program has none of the setup's resources: the frame's
    // dialog template is missing from its module.
    HINSTANCE instance() const { return GetModuleHandleA(nullptr); }

    RedirectedRoot user_{HKEY_CURRENT_USER, "StartupFailure-hkcu"};
    RedirectedRoot machine_{HKEY_LOCAL_MACHINE, "StartupFailure-hklm"};
    // Made once HKEY_CURRENT_USER is the test's own.
    PlayerProfile profile_;
    FakeShell shell_;
    ScratchDirectory scratch_{"startup-failure"};
    ScratchInstallFolders folders_{scratch_.path()};
    TraceLines traces_;
    RefusedRestart restart_;
    SystemRandomNumbers numbers_;
    SetupContext system_;
    TestPackage package_;
};

TEST_F(StartupFailureTest, UnregisteredButtonClassEndsSilentlyWithATrace) {
    // Registered already: the second registration is refused.
    ASSERT_TRUE(registerFlatButtonClass(instance()));
    EXPECT_EQ(runWizard(instance(), "", *package_.archive(), system_), 0);
    UnregisterClassA(kFlatButtonClassName, instance());

    EXPECT_TRUE(shell_.boxes.empty());
    EXPECT_TRUE(
        traces_.anyHolds("LyrentaSetup: the flat button class cannot be "
                         "registered"));
}

TEST_F(StartupFailureTest, FrameThatCannotBeCreatedShowsTheInitErrorBox) {
    EXPECT_EQ(runWizard(instance(), "", *package_.archive(), system_), 0);
    UnregisterClassA(kFlatButtonClassName, instance());

    ASSERT_EQ(shell_.boxes.size(), 1u);
    const FakeShell::Box& box = shell_.boxes[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text.rfind("The installer could not create its window.", 0),
              0u)
        << box.text;
    EXPECT_EQ(box.caption, "Fatal Error...");
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR | MB_SETFOREGROUND));
    EXPECT_TRUE(traces_.anyHolds("the wizard frame cannot be created"));
}

// Another installation holds the machine and shows no window (an
// unattended setup, the uninstaller): the wizard says so in the chosen
// language, brings up nothing else, and ends.
TEST_F(StartupFailureTest, AnotherInstallationIsSaidInTheChosenLanguage) {
    // An older package, whose catalogues lack the box's text: the fixed
    // English one, never the bare key.
    TestPackage older;
    for (const char* name :
         {"/files/system/english.lng", "/files/system/deutsch.lng"}) {
        std::string catalogue = sampleFile(name);
        const size_t key =
            catalogue.find("installer/errors/another_installation");
        ASSERT_NE(key, std::string::npos) << name;
        const size_t start = catalogue.rfind('\n', key) + 1;
        catalogue.erase(start, catalogue.find('\n', key) + 1 - start);
        older.add(name, catalogue);
    }
    older.addSample("/res/license_english");
    older.add("/res/installoptions.xml",
              "<InstallOptions name=\"test\"><Defaults/></InstallOptions>");
    ASSERT_TRUE(older.open());
    struct Case {
        const char* language;
        PackageArchive* package;
        const char* starts;
    } cases[] = {
        {"", package_.archive(),
         "Another installation or removal of Lyrenta is running"},
        {"deutsch", package_.archive(),
         "Auf diesem Computer l\xe4uft bereits eine Installation"},
        {"deutsch", older.archive(),
         "Another installation or removal of Lyrenta is running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) +
                     (c.package == older.archive() ? " (older)" : ""));
        shell_.boxes.clear();
        SetupSwitches switches;
        switches.language = c.language;
        EXPECT_EQ(
            runWizard(instance(), "", *c.package, system_, switches, true), 0);
        ASSERT_EQ(shell_.boxes.size(), 1u);
        EXPECT_EQ(shell_.boxes[0].text.rfind(c.starts, 0), 0u)
            << shell_.boxes[0].text;
        EXPECT_EQ(shell_.boxes[0].owner, nullptr);
        // No wizard: its button class was never registered.
        EXPECT_TRUE(registerFlatButtonClass(instance()));
        UnregisterClassA(kFlatButtonClassName, instance());
    }
}

}  // namespace
