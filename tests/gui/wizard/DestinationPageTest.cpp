// The destination page inside the real frame: leaving checks the folder on
// the real file system and leaves the disk as it was, a folder that cannot
// be made keeps the user on the page, Browse goes through the shell, and
// the shortcut rows follow the record.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"

namespace {

using DestinationPageTest = WizardTest;

constexpr char NoMkdirText[] =
    "The installer cannot create this folder.\rPlease choose another "
    "folder.";

// A drive letter that names no drive here.
std::string missingDrive() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter >= 'D'; --letter)
        if ((drives & (1u << (letter - 'A'))) == 0)
            return std::string(1, letter) + ":";
    return {};
}

void typeDestination(HWND page, const std::string& text) {
    SetDlgItemTextA(page, IDC_DESTINATION_DIR, text.c_str());
}

TEST_F(DestinationPageTest, LeavingChecksTheFolderAndLeavesTheDiskAsItWas) {
    ScratchDirectory scratch("destination");
    ASSERT_TRUE(
        CreateDirectoryA((scratch.path() + "\\Existing").c_str(), nullptr));
    struct Case {
        const char* typed;  // below the scratch folder
        std::vector<const char*> absentAfter;
    } cases[] = {
        // Two levels that do not exist yet: made for the check, then gone.
        {"\\Apps\\Lyrenta", {"\\Apps\\Lyrenta", "\\Apps"}},
        {"\\Apps\\Lyrenta\\", {"\\Apps"}},
        // An existing folder is taken as it is and stays.
        {"\\Existing", {}},
        {"\\Existing\\Lyrenta", {"\\Existing\\Lyrenta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageDestination));
        const std::string typed = scratch.path() + c.typed;
        typeDestination(page(PageDestination), typed);
        EXPECT_TRUE(click(IDC_FRAME_NEXT));
        EXPECT_EQ(pageOnShow(), PageFileTypes);
        // Kept in the form the installation records: no "\\" at the end.
        std::string canonical = typed;
        if (canonical.back() == '\\') canonical.pop_back();
        EXPECT_EQ(std::string(choices_.installDir), canonical);
        EXPECT_TRUE(shell_->boxes.empty());
        EXPECT_TRUE(directoryExists(scratch.path()));
        EXPECT_TRUE(directoryExists(scratch.path() + "\\Existing"));
        for (const char* absent : c.absentAfter)
            EXPECT_FALSE(directoryExists(scratch.path() + absent)) << absent;
        frame_.reset();
    }
}

TEST_F(DestinationPageTest, AFolderThatCannotBeMadeKeepsThePage) {
    const std::string drive = missingDrive();
    ASSERT_FALSE(drive.empty());
    // A relative or empty destination would be taken from the folder the
    // setup happens to run in (where "Lyrenta" or "*" may well exist).
    for (const std::string& typed :
         {drive + "\\Lyrenta", std::string("Lyrenta"), std::string(""),
          drive + "Lyrenta"}) {
        SCOPED_TRACE(typed);
        shell_->boxes.clear();
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageDestination));
        typeDestination(page(PageDestination), typed);

        EXPECT_TRUE(click(IDC_FRAME_NEXT));
        EXPECT_EQ(pageOnShow(), PageDestination);
        EXPECT_EQ(std::string(choices_.installDir), typed);
        ASSERT_EQ(shell_->boxes.size(), 1u);
        EXPECT_EQ(shell_->boxes[0].text, NoMkdirText);
        EXPECT_EQ(shell_->boxes[0].caption, "Lyrenta Installer");
        EXPECT_EQ(shell_->boxes[0].owner, nullptr);
        EXPECT_EQ(shell_->boxes[0].type,
                  UINT(MB_OK | MB_ICONERROR | MB_SETFOREGROUND));

        // Going back shows the same message and goes back all the same.
        EXPECT_TRUE(click(IDC_FRAME_PREVIOUS));
        EXPECT_EQ(pageOnShow(), PageLicense);
        EXPECT_EQ(shell_->boxes.size(), 2u);
        frame_.reset();
    }
}

// With "/LOG=", a destination chosen here that holds the log file is
// refused as start-up refuses such a folder: the installation would write
// over the log, or the log over the installation's files.
TEST_F(DestinationPageTest, AFolderHoldingTheLogKeepsThePage) {
    ScratchDirectory scratch("destination-log");
    const std::string logs = scratch.path() + "\\Logs";
    ASSERT_TRUE(CreateDirectoryA(logs.c_str(), nullptr));
    context_.logFile = logs + "\\setup.log";
    const std::string refusal =
        "The log file " + context_.logFile +
        " lies in this folder: the installation and its log would overwrite "
        "each other's files.\nChoose another folder for the installation.";
    struct Case {
        const char* typed;  // below the scratch folder
        bool refused;
    } cases[] = {
        {"\\Logs", true},
        {"\\LOGS\\", true},
        {"", true},  // the scratch folder: the log lies below it
        {"\\Logs\\..\\Logs", true},
        {"\\Logs\\Lyrenta", false},
        {"\\Logs2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shell_->boxes.clear();
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageDestination));
        typeDestination(page(PageDestination), scratch.path() + c.typed);
        EXPECT_TRUE(click(IDC_FRAME_NEXT));
        if (c.refused) {
            EXPECT_EQ(pageOnShow(), PageDestination);
            ASSERT_EQ(shell_->boxes.size(), 1u);
            EXPECT_EQ(shell_->boxes[0].text, refusal);
            EXPECT_EQ(shell_->boxes[0].caption, "Lyrenta Installer");
            EXPECT_EQ(shell_->boxes[0].type,
                      UINT(MB_OK | MB_ICONERROR | MB_SETFOREGROUND));
        } else {
            EXPECT_EQ(pageOnShow(), PageFileTypes);
            EXPECT_TRUE(shell_->boxes.empty());
        }
        frame_.reset();
    }
}

// A name Windows refuses deep below new folders: the check makes the new
// levels above it before it fails, and takes them back again.
TEST_F(DestinationPageTest, AFolderThatFailsPartWayLeavesNoNewLevels) {
    ScratchDirectory scratch("destination-partway");
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    typeDestination(page(PageDestination),
                    scratch.path() + "\\New\\Deeper\\bad|name");
    EXPECT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageDestination);
    ASSERT_EQ(shell_->boxes.size(), 1u);
    EXPECT_EQ(shell_->boxes[0].text, NoMkdirText);
    EXPECT_TRUE(directoryExists(scratch.path()));
    EXPECT_FALSE(directoryExists(scratch.path() + "\\New"));
}

// installDir holds 259 characters: a longer destination is neither typed
// nor cut into the name of another folder.
TEST_F(DestinationPageTest, ADestinationLongerThanTheRecordHoldsIsRefused) {
    ScratchDirectory scratch("longdestination");
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    const std::string before = choices_.installDir;
    std::string longPath = scratch.path() + "\\";
    while (longPath.size() < MAX_PATH + 20) longPath += "abcdefghij\\";

    HWND edit = pageItem(PageDestination, IDC_DESTINATION_DIR);
    SetWindowTextA(edit, "");
    SendMessageA(edit, EM_REPLACESEL, TRUE, LPARAM(longPath.c_str()));
    EXPECT_EQ(textOf(edit), longPath.substr(0, MAX_PATH - 1));

    // The folder browser can hand back a longer one.
    SetWindowTextA(edit, longPath.c_str());
    EXPECT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageDestination);
    EXPECT_EQ(std::string(choices_.installDir), before);
    ASSERT_EQ(shell_->boxes.size(), 1u);
    EXPECT_EQ(shell_->boxes[0].text, NoMkdirText);
    EXPECT_FALSE(directoryExists(scratch.path() + "\\abcdefghij"));
}

TEST_F(DestinationPageTest, BrowseAddsThePlayersFolderToTheChosenOne) {
    struct Case {
        const char* chosen;  // empty: the user cancels
        const char* shown;
    } cases[] = {
        {"D:\\", "D:\\Lyrenta"},
        {"C:\\Games", "C:\\Games\\Lyrenta"},
        {"", "C:\\Program Files\\Lyrenta"},
    };
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        typeDestination(page(PageDestination), "C:\\Program Files\\Lyrenta");
        shell_->browsedFolder = c.chosen;
        shell_->browsed.clear();
        SendMessageA(page(PageDestination), WM_COMMAND,
                     MAKEWPARAM(IDC_DESTINATION_BROWSE, BN_CLICKED),
                     LPARAM(pageItem(PageDestination, IDC_DESTINATION_BROWSE)));
        ASSERT_EQ(shell_->browsed.size(), 1u);
        EXPECT_EQ(shell_->browsed[0].owner, page(PageDestination));
        EXPECT_EQ(shell_->browsed[0].title, "Choose the folder for Lyrenta:");
        EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_DIR)),
                  c.shown);
        // The record changes only when the page is left.
        EXPECT_EQ(std::string(choices_.installDir), installDirectory());
    }
}

// Start-up may leave the first folder to the page: it is asked for when the
// page is first shown, not while the wizard is made, and only once, so that
// a folder typed before going back stays.
int offers = 0;
void offerFolder(const SetupContext&, char* path, size_t capacity) {
    ++offers;
    lstrcpynA(path, "C:\\Offered\\Lyrenta", int(capacity));
}

TEST_F(DestinationPageTest, TheOfferedFolderIsAskedForWhenThePageIsFirstShown) {
    ScratchDirectory scratch("offered");
    offers = 0;
    context_.offerInstallDir = offerFolder;
    ASSERT_NE(createFrame(), nullptr);
    EXPECT_EQ(offers, 0);
    ASSERT_TRUE(walkTo(PageDestination));
    EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_DIR)),
              "C:\\Offered\\Lyrenta");
    const std::string typed = scratch.path() + "\\Typed";
    typeDestination(page(PageDestination), typed);
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_DIR)), typed);
    EXPECT_EQ(std::string(choices_.installDir), typed);
    EXPECT_EQ(offers, 1);
}

TEST_F(DestinationPageTest, ShortcutRowsFollowTheRecord) {
    choices_.shortcutMask = ShortcutStartMenu | ShortcutQuickLaunch;
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    HWND list = pageItem(PageDestination, IDC_DESTINATION_SHORTCUTS);
    EXPECT_EQ(checkListRows(list),
              (std::vector<std::string>{"[x] Program group in the Start menu",
                                        "[ ] Icon on the desktop",
                                        "[x] Icon in the Quick Launch bar"}));
    EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_DIR_GROUP)),
              "Install Lyrenta in this folder:");
    EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_BROWSE)),
              "&Browse...");

    tickRow(list, 0, false);
    tickRow(list, 1, true);
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(choices_.shortcutMask, ShortcutDesktop | ShortcutQuickLaunch);

    // Back again: the rows are rebuilt from the record.
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_EQ(checkListRows(list)[1].substr(0, 4), "[x] ");
    for (int row = 0; row < 3; ++row) tickRow(list, row, false);
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(choices_.shortcutMask, 0u);
}

}  // namespace
