#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RandomNumbers.h"
#include "lang/PackageLanguageCatalog.h"
#include "settings/InstallOptions.h"
#include "settings/ProfileStore.h"
#include "tests/gui/wizard/WizardTestKit.h"
#include "install/InstallChoices.h"
#include "install/InstallWorker.h"
#include "install/SetupContext.h"
#include "ui/WizardFrame.h"

// One package with its install options and catalogue, put in place as the
// setup's own.
struct TestSetup {
    TestPackage package;
    std::unique_ptr<InstallOptions> options;
    std::unique_ptr<PackageLanguageCatalog> catalog;
    RecordingBoxSink discoveryBoxes;

    // The sample's wizard entries, without "/date" when asked.
    bool make(const std::string& defaultsAttributes, bool withDate = true);
    // Its package, options and catalogue into `context`.
    void putInto(SetupContext& context);
};

// The real frame and pages, created in this process from the resources
// with a test record and catalogue; the shell is a FakeShell.
class WizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The start-up selection with `stored` as the player's stored language.
    void startWithStoredLanguage(const char* stored);
    // Creates and shows the frame on page 0.
    HWND createFrame();

    HWND frame() const { return frame_ ? frame_->window() : nullptr; }
    HWND button(int id) const { return GetDlgItem(frame(), id); }
    HWND page(int index) const { return choices_.pageWindows[index]; }
    HWND pageItem(int index, int id) const {
        return GetDlgItem(page(index), id);
    }
    // The one page on show, or -1.
    int pageOnShow() const;

    // Presses a flat button the way the mouse does; false (and nothing
    // happens) when the button is hidden or disabled, since a person could
    // not press it then.
    bool click(int buttonId);
    // Clicks the entry `name` in the language list.
    bool pickLanguage(const char* name);
    // Next until page `index` is on show (ticking the licence box and
    // choosing "no connection" on the way); false when the wizard stops
    // earlier.
    // The progress page is passed when the installation succeeded.
    bool walkTo(int index);
    // Runs messages until no install worker runs (false on timeout), and
    // a moment longer for the report's consequences.
    bool waitForInstallation(DWORD timeoutMs = 20000);
    // The scratch destination of this test's installations.
    std::string installDirectory() const;
    // Runs this thread's messages as start-up's loop does, for `timeoutMs`
    // or until `done` answers true; a quit message is noted, not obeyed.
    bool pump(DWORD timeoutMs, const std::function<bool()>& done = {});
    // Whether the quit message with exit code 0 came since the last call.
    bool takeQuitMessage();

    static std::string textOf(HWND window);
    // The rows of a check-box list view as the user sees them: "[x] text"
    // for a ticked row, "[ ] text" for the others.
    static std::vector<std::string> checkListRows(HWND list);
    // Ticks or clears a row's box, as a click on it does.
    static void tickRow(HWND list, int row, bool ticked);
    // Selects one row, or with -1 clears the selection (a click into the
    // list's empty area).
    static void selectRow(HWND list, int row);
    static bool enabled(HWND window) { return IsWindowEnabled(window); }
    static bool visible(HWND window) { return IsWindowVisible(window); }

    static TestSetup* setup_;
    // The wizard's context: the test's setup, fakes for the desktop and the
    // restart, the system's generator of names.
    SetupContext context_;
    RefusedRestart restart_;
    SystemRandomNumbers numbers_;
    InstallChoices choices_;
    std::unique_ptr<WizardFrame> frame_;
    std::unique_ptr<FakeShell> shell_;
    // HKEY_CURRENT_USER, empty for each test.
    std::unique_ptr<RedirectedRoot> user_;
    // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT, and the shell and system
    // folders below a scratch folder, which also holds installDir.
    std::unique_ptr<RedirectedRoot> machine_;
    std::unique_ptr<RedirectedRoot> classes_;
    std::unique_ptr<ScratchDirectory> scratch_;
    std::unique_ptr<ScratchInstallFolders> folders_;
    // The installations of this test's wizard.
    std::unique_ptr<InstallWorkerThread> worker_;
    // The player's store in this test's HKEY_CURRENT_USER.
    std::unique_ptr<PlayerProfile> profile_;
    int quitCode_ = -1;
};
