// The finish page inside the real frame, and the actions that end an
// installation: what Finished opens and in which order, the restart and
// its boxes, and the post-install program run from a folder of its own.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui/support/RunAgain.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "install/FinishingActions.h"
#include "install/SetupContext.h"

namespace {

// A setup of its own for one test: the wizard's entries with the given
// install options, and more entries before the package is laid out.
class OwnSetupTest : public WizardTest {
protected:
    void useSetup(
        const std::string& defaultsAttributes,
        const std::vector<std::pair<std::string, std::string>>& entries = {}) {
        own_.reset(new TestSetup);
        // The entries go in the order given, which the tests rely on: one lists companions ahead
        // of the program to show that the lookup does not depend on position.
        for (const auto& entry : entries)
            own_->package.add(entry.first, entry.second);
        ASSERT_TRUE(own_->make(defaultsAttributes));
        // The context must hold the new setup before a frame is created from it, and an earlier
        // frame has to be gone by then. Tests that call this in a loop therefore reset frame_ at
        // the end of each pass.
        own_->putInto(context_);
        startWithStoredLanguage("English");
    }
    void TearDown() override {
        // The wizard is taken down while its setup still exists. Then the context goes back to
        // setup_, and own_ is destroyed last, once the context has been given the other setup.
        WizardTest::TearDown();
        setup_->putInto(context_);
        own_.reset();
    }
    std::unique_ptr<TestSetup> own_;
};

using FinishPageTest = OwnSetupTest;

// Has the page load its controls from the record without walking the wizard there. A test can thus
// change choices_ after createFrame and send this again for each new set of values.
void activate(HWND page) {
    SendMessageA(page, WM_PAGE_ACTIVATE, 0, 0);
}

bool ticked(HWND box) {
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST_F(FinishPageTest, BoxesShowTheRecordAndWriteItBackAtOnce) {
    ASSERT_NE(createFrame(), nullptr);
    HWND run = pageItem(PageFinish, IDC_FINISH_RUN_PLAYER);
    HWND info = pageItem(PageFinish, IDC_FINISH_SHOW_INFO);
    // The two values differ so that boxes bound to each other's field would show up. They are set
    // after the frame exists, so the ticks must come from the activation and not from the making
    // of the page.
    choices_.runPlayer = true;
    choices_.showInfo = false;
    activate(page(PageFinish));
    EXPECT_EQ(textOf(run), "&Run Lyrenta now");
    EXPECT_EQ(textOf(info), "&Show me the latest Lyrenta information");
    EXPECT_NE(textOf(pageItem(PageFinish, IDC_FINISH_TEXT))
                  .find("Congratulations, Lyrenta has been successfully "
                        "installed onto your computer."),
              std::string::npos);
    EXPECT_TRUE(ticked(run));
    EXPECT_FALSE(ticked(info));

    // BM_CLICK acts like a user's click and notifies the page, which BM_SETCHECK would not do. The
    // record is read straight after each click, without leaving the page: runPlayer goes from true
    // to false and back to true.
    SendMessageA(run, BM_CLICK, 0, 0);
    EXPECT_FALSE(choices_.runPlayer);
    SendMessageA(info, BM_CLICK, 0, 0);
    EXPECT_TRUE(choices_.showInfo);
    SendMessageA(run, BM_CLICK, 0, 0);
    EXPECT_TRUE(choices_.runPlayer);
}

// The system's own version, whatever the program's manifest makes
// GetVersionEx tell.
DWORD systemMajorVersion() {
    using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion is looked up by name at run time. The step through void* keeps compilers from
    // warning about a cast between unlike function types.
    const auto getVersion =
        reinterpret_cast<GetVersionFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW version = {};
    // The size has to be filled in before the call, which returns 0 on success. A missing function
    // or a failed call yields version 0, which the callers treat as older than Windows 10. Windows
    // 11 also reports major version 10, so a test for 10 or more covers both.
    version.dwOSVersionInfoSize = sizeof version;
    if (getVersion == nullptr || getVersion(&version) != 0) return 0;
    return version.dwMajorVersion;
}

// Windows 10 and 11 choose the default program in their settings: the box
// that opens them comes when a type was ticked, and Finished opens the
// settings page only while it stays ticked.
// Set for this program run again as Windows 10 (Wine's version for one
// program, read as it starts).
constexpr char Windows10Variable[] = "LYRENTA_TEST_WINDOWS10";
// Ends in a backslash because the program's file name is appended to form the key for that one
// program.
constexpr char WineAppDefaults[] = "Software\\Wine\\AppDefaults\\";

TEST_F(FinishPageTest, TheDefaultAppsBoxComesOnlyWhenATypeWasTicked) {
    const bool settingsChoose = systemMajorVersion() >= 10;
    // Guards the repeated run: had the version setting not taken effect, settingsChoose would be
    // false, every row would expect a hidden box, and the run would pass without having tested the
    // Windows 10 case.
    if (std::getenv(Windows10Variable) != nullptr) {
        ASSERT_TRUE(settingsChoose) << "not run as Windows 10";
    }
    const char* settingsPage =
        "ms-settings:defaultapps?registeredAppMachine=Lyrenta";
    // Looks through everything opened since the list was last cleared, whatever else is in it.
    // Each check therefore needs executed to be cleared just before the actions run.
    auto openedSettings = [this, settingsPage] {
        for (const FakeShell::Request& request : shell_->executed)
            if (request.file == settingsPage) return true;
        return false;
    };
    ASSERT_NE(createFrame(), nullptr);
    HWND box = pageItem(PageFinish, IDC_FINISH_DEFAULT_APPS);
    const struct {
        uint32_t mask;
        bool shown;
    } cases[] = {
        {0, false},
        {FileTypeMpeg, settingsChoose},
        {DefaultFileTypeMask, settingsChoose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        choices_.fileTypeMask = c.mask;
        choices_.runPlayer = false;
        choices_.showInfo = false;
        // Left true even for mask 0, where the box is hidden: the settings page must stay closed
        // there although the record still asks for it. For the other masks the same value makes
        // the box come up ticked.
        choices_.openDefaultApps = true;
        activate(page(PageFinish));
        // The frame itself may be hidden: the box's own state.
        EXPECT_EQ((GetWindowLongA(box, GWL_STYLE) & WS_VISIBLE) != 0, c.shown);
        shell_->executed.clear();
        runFinishedActions(frame(), context_, choices_);
        EXPECT_EQ(openedSettings(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(textOf(box),
                  "Choose Lyrenta as the &default player in "
                  "Settings");
        EXPECT_TRUE(ticked(box));
        // Unticking must reach the record at once, since runFinishedActions is called directly
        // with choices_ and nothing leaves the page in between.
        SendMessageA(box, BM_CLICK, 0, 0);
        // The run above has left its settings request in the list, and openedSettings would find
        // that one again.
        shell_->executed.clear();
        runFinishedActions(frame(), context_, choices_);
        EXPECT_FALSE(openedSettings()) << "unticked";
    }
}

// Where the system is older than Windows 10, the case above runs again in
// this program made Windows 10 for one run.
TEST(DefaultAppsBox, AlsoWhereTheSettingsChoose) {
    // In the repeated run the variable is set and this test steps aside, so that a repeated run
    // does not start another.
    if (std::getenv(Windows10Variable) != nullptr) GTEST_SKIP();
    if (systemMajorVersion() >= 10) GTEST_SKIP() << "the case ran there";
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const char* name = std::strrchr(self, '\\');
    // The key is named after the bare file name: a program at C:\\build\\tests.exe gets the key
    // ending in AppDefaults\\tests.exe. Without a backslash in the path the whole string is used.
    const std::string key =
        std::string(WineAppDefaults) + (name != nullptr ? name + 1 : self);
    HKEY appDefaults = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &appDefaults, nullptr),
              ERROR_SUCCESS);
    // An array and not a pointer, so that sizeof counts the closing zero, which a REG_SZ value
    // includes: 6 bytes for the five letters.
    const char version[] = "win10";
    RegSetValueExA(appDefaults, "Version", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(version), sizeof version);
    RegCloseKey(appDefaults);

    const DWORD code = runThisProgramAgain(
        "FinishPageTest.TheDefaultAppsBoxComesOnlyWhenATypeWasTicked",
        Windows10Variable, "1", 60000);
    // Removed before the exit code is judged, so the key goes whether or not the run succeeded.
    // Left in place, it would make later starts of this program come up as Windows 10 too.
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    EXPECT_EQ(code, 0u) << "the finish page as Windows 10 shows it";
}

TEST_F(FinishPageTest, TheAudioRuntimeNoticeComesShortlyAfterTheFinishPage) {
    // The runtime's library is not in the test prefix's system directory,
    // so with "wma" on the notice comes; without it nothing is looked at.
    struct Case {
        // The empty string stands for a setup that does not mention the option, which must count
        // as off, the same as an explicit no.
        const char* attributes;
        bool notice;
    } cases[] = {{"wma=\"yes\"", true}, {"wma=\"no\"", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        useSetup(c.attributes);
        shell_->boxes.clear();
        ASSERT_NE(createFrame(), nullptr);
        activate(page(PageFinish));
        // The activation has returned but no messages have been pumped since, so a notice already
        // here would have been shown directly and not by the timer.
        EXPECT_TRUE(shell_->boxes.empty()) << "not before the timer";
        pump(1000, [this] { return !shell_->boxes.empty(); });
        pump(400);  // the one-shot timer does not come back
        // Judged after both waits, so that a late box is caught in the cases that expect none, and
        // a repeated one in the case that expects exactly one.
        if (!c.notice) {
            EXPECT_TRUE(shell_->boxes.empty());
        } else {
            ASSERT_EQ(shell_->boxes.size(), 1u);
            const FakeShell::Box& box = shell_->boxes[0];
            EXPECT_EQ(box.owner, page(PageFinish));
            EXPECT_EQ(box.caption, "Lyrenta Installer");
            EXPECT_NE(box.text.find("Windows Media Audio playback has been "
                                    "installed"),
                      std::string::npos);
            EXPECT_EQ(box.type,
                      UINT(MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND));
        }
        // The frame goes before the next pass replaces the setup it was created from.
        frame_.reset();
    }
}

// A restart that is only recorded.
class RecordedRestart : public SystemRestart {
public:
    // Keeps a reference to the shell, which must outlive this object.
    explicit RecordedRestart(const FakeShell& shell) : shell_(shell) {}
    // Notes how much the shell had opened and shown at the moment of the request. Comparing these
    // counts with the final ones tells what came before the restart and what after it.
    bool restart() override {
        ++requests;
        openedBefore = shell_.executed.size();
        boxesBefore = shell_.boxes.size();
        return accept;
    }
    // The answer given to the caller; false plays a system that refuses to restart.
    bool accept = true;
    int requests = 0;
    // These two counts are overwritten by each request, so they describe the latest one and mean
    // something only when requests is not 0.
    size_t openedBefore = 0;
    size_t boxesBefore = 0;

private:
    const FakeShell& shell_;
};

using FinishedActionsTest = OwnSetupTest;

// The lists are compared as a whole, which checks the order and rules out extra requests. The
// second row ends its folder in a backslash and must still give a path with a single one before
// readme.htm.
TEST_F(FinishedActionsTest, FinishedStartsThePlayerThenOpensTheReadme) {
    struct Case {
        const char* installDir;
        bool runPlayer, showInfo;
        std::vector<std::string> opened;
    } cases[] = {
        {"C:\\Apps\\Lyrenta",
         true,
         true,
         {"C:\\Apps\\Lyrenta\\Lyrenta.exe", "C:\\Apps\\Lyrenta\\readme.htm"}},
        {"C:\\Apps\\Lyrenta\\", false, true, {"C:\\Apps\\Lyrenta\\readme.htm"}},
        {"C:\\Apps\\Lyrenta", true, false, {"C:\\Apps\\Lyrenta\\Lyrenta.exe"}},
        {"C:\\Apps\\Lyrenta", false, false, {}},
    };
    RecordedRestart restart(*shell_);
    context_.restart = &restart;
    ASSERT_NE(createFrame(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installDir);
        shell_->executed.clear();
        std::strcpy(choices_.installDir, c.installDir);
        choices_.runPlayer = c.runPlayer;
        choices_.showInfo = c.showInfo;
        runFinishedActions(frame(), context_, choices_);
        std::vector<std::string> opened;
        for (const FakeShell::Request& request : shell_->executed) {
            EXPECT_EQ(request.verb, "Open");
            EXPECT_EQ(request.parameters, "");
            EXPECT_EQ(request.show, SW_SHOWNORMAL);
            opened.push_back(request.file);
        }
        EXPECT_EQ(opened, c.opened);
    }
    // The sample's options ask for no restart.
    EXPECT_EQ(restart.requests, 0);
    EXPECT_TRUE(shell_->boxes.empty());
}

TEST_F(FinishedActionsTest, RebootAsksAfterThePlayerStartedAndReportsARefusal) {
    useSetup("reboot=\"yes\"");
    const char* question =
        "To complete the InterRights Point installation, the Lyrenta "
        "installer must reboot your system. Click OK when you are ready to "
        "reboot.";
    // The same setup serves both passes; each has its own recorder and its own frame, as Finished
    // destroys the window.
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        RecordedRestart restart(*shell_);
        restart.accept = accept;
        context_.restart = &restart;
        shell_->boxes.clear();
        shell_->executed.clear();
        ASSERT_NE(createFrame(), nullptr);
        // With the player on and the readme off exactly one program is opened, which is what makes
        // openedBefore equal to 1 below.
        choices_.runPlayer = true;
        choices_.showInfo = false;
        ASSERT_TRUE(walkTo(PageLicense));
        // Through the frame's own Finished, which ends the wizard whether
        // or not the restart was accepted.
        SendMessageA(frame(), WM_COMMAND, IDC_FRAME_FINISHED, 0);
        // Lets the messages that follow the closing of the frame be handled before the window and
        // the quit message are looked at.
        pump(20);
        EXPECT_EQ(frame(), nullptr);
        // Both passes share one thread and its message queue, so the quit message has to be dealt
        // with here and not be met by the next pass.
        EXPECT_TRUE(takeQuitMessage());
        EXPECT_EQ(restart.requests, 1);
        EXPECT_EQ(restart.openedBefore, 1u) << "the player first";
        EXPECT_EQ(restart.boxesBefore, 1u) << "after the warning";
        // One box stood before the request, the question. A refusal adds the report after it,
        // making two. The assertion also protects the indexing below.
        ASSERT_EQ(shell_->boxes.size(), accept ? 1u : 2u);
        EXPECT_EQ(shell_->boxes[0].text, question);
        if (!accept) {
            EXPECT_EQ(shell_->boxes[1].text,
                      "The reboot failed. Please do it manually.");
        }
        for (const FakeShell::Box& box : shell_->boxes) {
            EXPECT_EQ(box.caption, "System Reboot");
            EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL));
            // The window has been destroyed by now, so the recorded handle can only be compared,
            // not used.
            EXPECT_NE(box.owner, nullptr);
        }
        frame_.reset();
    }
}

TEST(PostInstallTargetTest, IsTheFolderBesideTheInstallationDirectory) {
    struct Case {
        const char* installDir;
        const char* target;
    } cases[] = {
        {"C:\\Program Files\\Lyrenta", "C:\\Program Files\\InterTrust"},
        {"C:\\Program Files\\Lyrenta\\", "C:\\Program Files\\InterTrust"},
        {"D:\\Apps\\Player\\", "D:\\Apps\\InterTrust"},
        {"D:\\Lyrenta", "D:\\InterTrust"},
        {"Lyrenta", "InterTrust"},
        {"", "InterTrust"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postInstallTarget(c.installDir), c.target) << c.installDir;
}

// A newline at the end of the text adds no empty line, and an empty text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

// What the end-of-install actions left in the temporary directory.
std::vector<std::string> postInstallFolders(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\lyp*").c_str(), &found);
    // Nothing matching is the normal result after a tidy run. The invalid handle must not reach
    // FindClose, hence the early return.
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFile has already delivered the first match, so it is stored before the next one is
    // asked for.
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The post-install program is the recorder; the temporary directory is a
// scratch folder of the test's own, and the local machine's registry root
// a key of its own.
class EndOfInstallTest : public OwnSetupTest {
protected:
    void SetUp() override {
        OwnSetupTest::SetUp();
        char previous[MAX_PATH] = {};
        // The call returns 0 when the variable does not exist. Remembering that apart from the
        // text lets TearDown remove the variable again and not leave an empty one behind.
        hadTmp_ = GetEnvironmentVariableA("TMP", previous, sizeof previous) > 0;
        previousTmp_ = previous;
        temp_.reset(new ScratchDirectory("lyrenta-postinstall"));
        // The record lies next to the scratch folder, not in it, so the scratch folder holds just
        // what the actions put there, and the record outlasts the removal of the program's own
        // folder.
        record_ = temp_->path() + "\\..\\lyrenta-postinstall-record.txt";
        DeleteFileA(record_.c_str());
        SetEnvironmentVariableA("TMP", temp_->path().c_str());
        // A started program inherits this process's environment, which is how the recorder learns
        // where to write.
        SetEnvironmentVariableA("LYRENTA_RECORD_FILE", record_.c_str());
        const char* recorder = std::getenv("LYRENTA_POSTINSTALL_RECORDER");
        recorder_ = recorder != nullptr ? readWholeFile(recorder) : "";
        // Stands last so that everything TearDown undoes is already in place: after a failure here
        // the test body is skipped, but TearDown still runs.
        ASSERT_FALSE(recorder_.empty()) << "LYRENTA_POSTINSTALL_RECORDER";
    }
    void TearDown() override {
        // A null value deletes the variable. TMP is put back before the folder it names is
        // removed, and the record needs its own deletion because it lies outside that folder.
        SetEnvironmentVariableA("TMP",
                                hadTmp_ ? previousTmp_.c_str() : nullptr);
        SetEnvironmentVariableA("LYRENTA_RECORD_FILE", nullptr);
        DeleteFileA(record_.c_str());
        temp_.reset();
        OwnSetupTest::TearDown();
    }
    // The package's post-install program with two companion files.
    void useProgram(const std::string& attributes) {
        // The contents are chosen to be recognised by length: helper.dll holds six bytes and must
        // be reported as 6. The last entry tries to climb out of the folder with two dots.
        useSetup(attributes, {{"/postinstall", recorder_},
                              {"/postinstall/helper.dll", "helper"},
                              {"/postinstall/data/table.bin", "table"},
                              {"/postinstall/../escape.txt", "outside"}});
    }
    // Runs the actions with the progress page as the page on show.
    void runActions() {
        ASSERT_NE(createFrame(), nullptr);
        // Set by hand so that the status text has the progress page to go to without an
        // installation being run. The folder below gives the TARGET argument expected in the
        // silent case.
        choices_.currentPage = PageProgress;
        std::strcpy(choices_.installDir, "C:\\Apps\\Lyrenta");
        runEndOfInstallActions(context_, choices_);
    }
    // The record file is the evidence, so tests that run the actions more than once delete it
    // before each run.
    bool programRan() const { return fileExists(record_); }

    std::unique_ptr<ScratchDirectory> temp_;
    std::string record_;
    std::string recorder_;
    std::string previousTmp_;
    bool hadTmp_ = false;
};

TEST_F(EndOfInstallTest, RunsTheProgramFromANewFolderAndRemovesItAfterwards) {
    struct Case {
        const char* attributes;
        const char* arguments;  // after the quoted program
    } cases[] = {
        {"", " LANG=\"English\""},
        {"silent=\"yes\"",
         " /S TARGET=\"C:\\Apps\\InterTrust\" ACTIVATE=1 LANG=\"English\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        DeleteFileA(record_.c_str());
        useProgram(c.attributes);
        runActions();
        ASSERT_TRUE(programRan());
        const std::vector<std::string> record = lines(readWholeFile(record_));
        // The record starts with the command line and the program's own path; the lines after them
        // list the files found beside the program.
        ASSERT_GE(record.size(), 2u);
        const std::string program = record[1];
        // <temp>\lypXXXXX\postinstall.exe: a folder of its own.
        const std::string folderPrefix = temp_->path() + "\\lyp";
        // Has to hold before the path is cut up below, as the positions are counted from the
        // length of the scratch folder's path.
        ASSERT_EQ(program.compare(0, folderPrefix.size(), folderPrefix), 0)
            << program;
        // Takes what lies between the scratch folder and the last backslash. With C:\\T and
        // C:\\T\\lyp12345\\postinstall.exe it starts at 5 and runs for 13 - 4 - 1 = 8 characters,
        // giving lyp12345. A further folder level would make the name longer than 8.
        const std::string folderName =
            program.substr(temp_->path().size() + 1,
                           program.rfind('\\') - temp_->path().size() - 1);
        EXPECT_EQ(folderName.size(), 8u) << folderName;
        EXPECT_EQ(program.substr(program.rfind('\\')), "\\postinstall.exe");
        EXPECT_EQ(record[0], "\"" + program + "\"" + c.arguments);
        // The companion files lay beside it; the name that climbs out was
        // not written anywhere.
        std::vector<std::string> beside(record.begin() + 2, record.end());
        // A directory listing promises no particular order.
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"helper.dll 6",
                                                    "postinstall.exe"}));
        EXPECT_FALSE(fileExists(temp_->path() + "\\escape.txt"));
        EXPECT_EQ(textOf(pageItem(PageProgress, IDC_PROGRESS_STATUS)),
                  "Installing InterRights Point...");
        // Gone once the program has ended.
        EXPECT_EQ(postInstallFolders(temp_->path()),
                  std::vector<std::string>{});
        frame_.reset();
    }
}

TEST_F(EndOfInstallTest, ABrokenComponentKeepsTheProgramFromRunning) {
    // HKEY_LOCAL_MACHINE is the fixture's own.
    ScratchDirectory component("lyrenta-component");
    const std::string service = component.path() + "\\program\\itcnserv.exe";
    CreateDirectoryA((component.path() + "\\program").c_str(), nullptr);

    // The states of the Path value: key absent, a string naming the component's folder, or a value
    // of the wrong type.
    enum Key { NoKey, PathValue, DwordValue };
    // Only the first row stops the program: the option is on, Path names a folder, and the service
    // file is missing from it. Without a usable Path there is no component to judge, so the
    // program runs, as it does whenever the option is off.
    struct Case {
        const char* attributes;
        Key key;
        bool serviceExists;
        bool runs;
    } cases[] = {
        {"checkdwspostinstall=\"yes\"", PathValue, false, false},
        {"checkdwspostinstall=\"yes\"", PathValue, true, true},
        {"checkdwspostinstall=\"yes\"", NoKey, false, true},
        {"checkdwspostinstall=\"yes\"", DwordValue, false, true},
        {"", PathValue, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " key " +
                     std::to_string(c.key) + " service " +
                     std::to_string(c.serviceExists));
        // Each pass starts without the key, or a value from the row before would decide this one.
        // A key that is not there is no error here.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\InterTrust");
        if (c.key == PathValue) {
            ASSERT_TRUE(writeRegistryString(HKEY_LOCAL_MACHINE,
                                            "Software\\InterTrust", "Path",
                                            component.path().c_str()));
        }
        if (c.key == DwordValue) {
            HKEY key = nullptr;
            ASSERT_EQ(
                RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\InterTrust", &key),
                ERROR_SUCCESS);
            DWORD value = 1;
            RegSetValueExA(key, "Path", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&value), sizeof value);
            RegCloseKey(key);
        }
        DeleteFileA(service.c_str());
        if (c.serviceExists) {
            // An empty file is enough, since the rows differ just in whether it exists. CREATE_NEW
            // fails on an existing file, which the deletion above rules out.
            HANDLE file = CreateFileA(service.c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        DeleteFileA(record_.c_str());
        useProgram(c.attributes);
        runActions();
        EXPECT_EQ(programRan(), c.runs);
        // Checked in every row: a program kept from running must not leave a folder behind either.
        EXPECT_EQ(postInstallFolders(temp_->path()),
                  std::vector<std::string>{});
        frame_.reset();
    }
    // The file goes first because RemoveDirectory takes only an empty folder.
    DeleteFileA(service.c_str());
    RemoveDirectoryA((component.path() + "\\program").c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\InterTrust");
}

// The program is its own entry, wherever the companions stand: listed
// first, "/postinstall/..." entries (whose names start with the program's)
// never stand in for it. Each companion, too, gets its own entry's bytes,
// not those of one listed before it whose name starts with its own.
TEST_F(EndOfInstallTest, CompanionsListedFirstDoNotStandInForTheProgram) {
    // The longer name stands first on purpose. A lookup content with a matching beginning would
    // give helper.dll the 16 bytes of helper.dll.old, and the record would then show 16 for it and
    // not 6.
    useSetup("", {{"/postinstall/helper.dll.old", "the older helper"},
                  {"/postinstall/helper.dll", "helper"},
                  {"/postinstall/data/table.bin", "table"},
                  {"/postinstall", recorder_}});
    runActions();
    ASSERT_TRUE(programRan());
    const std::vector<std::string> record = lines(readWholeFile(record_));
    std::vector<std::string> beside(record.begin() + 2, record.end());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside,
              (std::vector<std::string>{"helper.dll 6", "helper.dll.old 16",
                                        "postinstall.exe"}));
    frame_.reset();
}

TEST_F(EndOfInstallTest, WithoutAProgramNothingRunsAndNothingIsLeft) {
    // A companion alone, without the entry for the program itself: its name begins like the
    // program's but must not be taken for it, and it must not be left unpacked.
    useSetup("", {{"/postinstall/helper.dll", "helper"}});
    runActions();
    EXPECT_FALSE(programRan());
    EXPECT_EQ(postInstallFolders(temp_->path()), std::vector<std::string>{});
}

}  // namespace
