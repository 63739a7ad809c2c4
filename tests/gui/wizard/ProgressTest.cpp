// The progress page inside the real frame with the real install worker:
// the locked navigation, the per-file status line and bars, a failed run
// with Retry, one worker at a time, and the close request while a run goes.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/InstallWorker.h"
#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "ui/ProgressPage.h"

namespace {

using ProgressPageTest = WizardTest;

int barPosition(HWND bar) {
    return int(SendMessageA(bar, PBM_GETPOS, 0, 0));
}

// Counts the texts a control is given, changed or not.
class TextChanges {
public:
    explicit TextChanges(HWND control) : control_(control) {
        SetPropA(control, "text changes", this);
        original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting)));
    }
    ~TextChanges() {
        SetWindowLongPtrA(control_, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(original_));
        RemovePropA(control_, "text changes");
    }
    int count = 0;

private:
    static LRESULT CALLBACK counting(HWND control, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
        auto* self =
            static_cast<TextChanges*>(GetPropA(control, "text changes"));
        if (message == WM_SETTEXT) ++self->count;
        return CallWindowProcA(self->original_, control, message, wParam,
                               lParam);
    }

    HWND control_;
    WNDPROC original_ = nullptr;
};

// What the worker sends when extraction ends.
void showLatestProgress(HWND page) {
    SendMessageA(page, WM_INSTALL_PROGRESS, 0, 0);
}

TEST_F(ProgressPageTest, FileProgressShowsTheTitleAndBothBars) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_EQ(progressPageWindow, page(PageProgress));
    HWND status = pageItem(PageProgress, IDC_PROGRESS_STATUS);
    HWND overall = pageItem(PageProgress, IDC_PROGRESS_OVERALL);
    HWND file = pageItem(PageProgress, IDC_PROGRESS_FILE);
    struct Case {
        const char* path;
        int percent, index, count;
        const char* status;
        int overall;
    } cases[] = {
        {"C:\\Apps\\Lyrenta\\readme.htm", 50, 0, 263,
         "Installing File: readme.htm", 0},
        // The last ordinary file of 262 before the system library: the
        // overall bar never reaches 100.
        {"C:\\Apps\\Lyrenta\\system\\english.lng", 100, 262, 263,
         "Installing File: english.lng", 99},
        {"C:\\Apps\\Lyrenta\\Lyrenta.exe", 0, 1, 1,
         "Installing File: Lyrenta.exe", 50},
        {"C:\\Apps\\Lyrenta\\a%sb%%.txt", 0, 2, 2,
         "Installing File: a%sb%%.txt", 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        onFileProgress(c.path, c.percent, c.index, c.count);
        showLatestProgress(page(PageProgress));
        EXPECT_EQ(textOf(status), c.status);
        EXPECT_EQ(barPosition(overall), c.overall);
        EXPECT_EQ(barPosition(file), c.percent);
    }
}

// A wizard that has ended names no progress page: a file state reported
// after it is dropped, and the next wizard's page is the one named.
TEST_F(ProgressPageTest, AnEndedWizardNamesNoProgressPage) {
    ASSERT_NE(createFrame(), nullptr);
    frame_.reset();
    EXPECT_EQ(progressPageWindow, nullptr);
    onFileProgress("C:\\Apps\\Lyrenta\\late.txt", 100, 1, 2);

    ASSERT_NE(createFrame(), nullptr);
    ASSERT_EQ(progressPageWindow, page(PageProgress));
    showLatestProgress(page(PageProgress));
    EXPECT_EQ(textOf(pageItem(PageProgress, IDC_PROGRESS_STATUS)),
              "Doing Stuff...");
}

TEST_F(ProgressPageTest, ManyFilesChangeThePageOnceAndShowTheLast) {
    ASSERT_NE(createFrame(), nullptr);
    HWND status = pageItem(PageProgress, IDC_PROGRESS_STATUS);
    TextChanges changes(status);
    // Thousands of files reported while the page's thread is busy (no
    // message handled in between): nothing is repainted for them...
    const int files = 3000;
    for (int index = 1; index <= files; ++index) {
        const std::string path =
            "C:\\Apps\\Lyrenta\\data\\f" + std::to_string(index) + ".bin";
        for (int percent : {0, 50, 100})
            onFileProgress(path.c_str(), percent, index, files + 1);
    }
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(textOf(status), "Doing Stuff...");
    // ...and when extraction ends the page shows the last one, once.
    showLatestProgress(page(PageProgress));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(textOf(status), "Installing File: f3000.bin");
    EXPECT_EQ(barPosition(pageItem(PageProgress, IDC_PROGRESS_OVERALL)), 99);
    EXPECT_EQ(barPosition(pageItem(PageProgress, IDC_PROGRESS_FILE)), 100);
    // Shown already: a second end changes nothing.
    showLatestProgress(page(PageProgress));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ProgressPageTest, ActivationLocksTheWizardAndSuccessMovesOn) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageProgress));
    EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
    EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
    EXPECT_FALSE(visible(pageItem(PageProgress, IDC_PROGRESS_RETRY)));
    EXPECT_EQ(textOf(pageItem(PageProgress, IDC_PROGRESS_OVERALL_LABEL)),
              "Overall Progress");
    ASSERT_TRUE(waitForInstallation());
    EXPECT_EQ(pageOnShow(), PageFinish);
    // What the worker wrote: the payload and the licence text.
    EXPECT_EQ(readWholeFile(installDirectory() + "\\system\\english.lng"),
              sampleFile("/files/system/english.lng"));
    EXPECT_EQ(readWholeFile(installDirectory() + "\\license.txt"),
              sampleFile("/res/license_english"));
    // The page's bars show the last file whole.
    EXPECT_EQ(barPosition(pageItem(PageProgress, IDC_PROGRESS_FILE)), 100);
    // No box of the installation's; the finish page's runtime notice may
    // already have come.
    for (const FakeShell::Box& box : shell_->boxes)
        EXPECT_NE(box.text.find("Windows Media Audio"), std::string::npos)
            << box.caption << ": " << box.text;
}

// A folder where the payload needs a file: the file cannot be created, so
// every run fails after its error box until the folder is gone.
class FailingRunTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        blocker_ = installDirectory() + "\\system\\english.lng";
        CreateDirectoryA(installDirectory().c_str(), nullptr);
        CreateDirectoryA((installDirectory() + "\\system").c_str(), nullptr);
        ASSERT_TRUE(CreateDirectoryA(blocker_.c_str(), nullptr));
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        shell_->nextAnswer = IDOK;
    }
    void TearDown() override {
        SetEvent(release_);
        WizardTest::TearDown();
        CloseHandle(release_);
    }
    // Walks to the progress page, whose first run stops inside its box.
    void startHeldRun() {
        shell_->holdBoxes = release_;
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageProgress));
        ASSERT_TRUE(pump(30000, [this] { return shell_->boxCount() == 1; }));
        ASSERT_TRUE(worker_->running());
    }
    // Previous and Next stay locked; Cancel stops and undoes the run.
    void expectLocked() {
        EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
        EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
        EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
    }
    bool clickRetry() {
        HWND retry = pageItem(PageProgress, IDC_PROGRESS_RETRY);
        if (!visible(retry) || !enabled(retry)) return false;
        SendMessageA(retry, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageA(retry, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        return true;
    }

    std::string blocker_;
    HANDLE release_ = nullptr;
};

TEST_F(FailingRunTest, FailureOffersRetryWhichRunsTheWholeInstallationAgain) {
    startHeldRun();
    const FakeShell::Box box = shell_->boxes[0];
    EXPECT_EQ(box.owner, page(PageProgress));
    EXPECT_EQ(box.caption, "Error creating file");
    EXPECT_NE(box.text.find(blocker_), std::string::npos) << box.text;
    SetEvent(release_);
    ASSERT_TRUE(waitForInstallation());
    EXPECT_TRUE(visible(pageItem(PageProgress, IDC_PROGRESS_RETRY)));
    EXPECT_EQ(pageOnShow(), PageProgress);
    expectLocked();

    // Retry fails the same way while the folder is there...
    ResetEvent(release_);
    ASSERT_TRUE(clickRetry());
    ASSERT_TRUE(pump(30000, [this] { return shell_->boxCount() == 2; }));
    SetEvent(release_);
    ASSERT_TRUE(waitForInstallation());
    EXPECT_EQ(pageOnShow(), PageProgress);
    expectLocked();

    // ...and succeeds without it, from the first file on.
    ASSERT_TRUE(RemoveDirectoryA(blocker_.c_str()));
    ASSERT_TRUE(clickRetry());
    ASSERT_TRUE(waitForInstallation());
    EXPECT_EQ(pageOnShow(), PageFinish);
    // No third error box (the finish page's runtime notice may follow).
    ASSERT_GE(shell_->boxCount(), 2u);
    for (size_t i = 2; i < shell_->boxCount(); ++i)
        EXPECT_NE(shell_->boxes[i].caption, "Error creating file");
    EXPECT_EQ(readWholeFile(blocker_), sampleFile("/files/system/english.lng"));
}

TEST_F(FailingRunTest, FilesShowOnThePagesOwnClockNeverOverAStageText) {
    startHeldRun();
    HWND status = pageItem(PageProgress, IDC_PROGRESS_STATUS);
    // While the failure box is up, the status line names the file.
    EXPECT_EQ(textOf(status), "Installing File: english.lng");
    SetEvent(release_);
    ASSERT_TRUE(waitForInstallation());

    // The page stays on show with Retry; a file state left for it shows
    // without the worker's end message.
    onFileProgress("C:\\Apps\\Lyrenta\\skins\\base.lgf", 50, 3, 10);
    EXPECT_TRUE(pump(
        3000, [&] { return textOf(status) == "Installing File: base.lgf"; }));
    EXPECT_EQ(barPosition(pageItem(PageProgress, IDC_PROGRESS_OVERALL)), 27);
    EXPECT_EQ(barPosition(pageItem(PageProgress, IDC_PROGRESS_FILE)), 50);

    // Once the end message has shown the last file, the next stage's text
    // stays: no older file state comes after it.
    onFileProgress("C:\\Apps\\Lyrenta\\skins\\last.lgf", 100, 4, 10);
    SendMessageA(page(PageProgress), WM_INSTALL_PROGRESS, 0, 0);
    EXPECT_EQ(textOf(status), "Installing File: last.lgf");
    SetWindowTextA(status, "Registering file types...");
    pump(300);
    EXPECT_EQ(textOf(status), "Registering file types...");
}

TEST_F(FailingRunTest, RetryDuringARunStartsNoSecondWorker) {
    startHeldRun();
    // Retry is hidden during the first run; the page's command is what a
    // press during a later run would send.
    for (int press = 0; press < 3; ++press)
        SendMessageA(page(PageProgress), WM_COMMAND, IDC_PROGRESS_RETRY, 0);
    SetEvent(release_);
    ASSERT_TRUE(waitForInstallation());
    pump(300);
    EXPECT_FALSE(worker_->running());
    EXPECT_EQ(shell_->boxCount(), 1u) << "one run, one box";
}

// The worker has ended but its report still waits in the page's queue: a
// Retry pressed then starts nothing, and once the report is handled the
// run shows its Retry as any failed one.
TEST_F(FailingRunTest, RetryBetweenTheRunsEndAndItsReportStartsNothing) {
    startHeldRun();
    SetEvent(release_);
    worker_->wait();  // handles no posted message: the report waits
    ASSERT_TRUE(worker_->running());
    SendMessageA(page(PageProgress), WM_COMMAND, IDC_PROGRESS_RETRY, 0);
    ASSERT_TRUE(waitForInstallation());
    pump(300);
    EXPECT_EQ(shell_->boxCount(), 1u) << "one run, one box";
    EXPECT_TRUE(visible(pageItem(PageProgress, IDC_PROGRESS_RETRY)));
    EXPECT_FALSE(worker_->running());
}

// Every file below `directory` (folders left out), by full path.
std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = directory + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& file : filesIn(path)) files.push_back(file);
        } else {
            files.push_back(path);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

DWORD WINAPI releaseLater(void* event) {
    Sleep(300);
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

// Closing mid-run is Cancel: the quit question comes at once (the frame
// never waits on the worker), and No lets the run go on to its failure.
TEST_F(FailingRunTest, ClosingDuringARunAsksAtOnceAndNoLetsItGoOn) {
    startHeldRun();
    HANDLE releaser =
        CreateThread(nullptr, 0, releaseLater, release_, 0, nullptr);
    ASSERT_NE(releaser, nullptr);
    shell_->nextAnswer = IDNO;
    SendMessageA(frame(), WM_CLOSE, 0, 0);
    ASSERT_EQ(shell_->boxCount(), 2u);
    EXPECT_EQ(shell_->boxes[1].caption, "Quit Installation");
    WaitForSingleObject(releaser, INFINITE);
    CloseHandle(releaser);
    ASSERT_TRUE(waitForInstallation());
    ASSERT_NE(frame(), nullptr);
    EXPECT_TRUE(visible(pageItem(PageProgress, IDC_PROGRESS_RETRY)));
}

// How the user quits: with the run still going or after it failed, by
// Cancel or by closing the window.
struct Quitting {
    const char* name;
    bool whileRunning;
    bool byClosing;
};

void PrintTo(const Quitting& quitting, std::ostream* out) {
    *out << quitting.name;
}

// Cancel (enabled all along) and Yes undo the installation, whether the
// run is still going or has failed: the files it wrote and its record are
// gone, and the wizard ends. Closing the window is the same.
class CancelTest : public FailingRunTest,
                   public ::testing::WithParamInterface<Quitting> {};

TEST_P(CancelTest, CancelAndYesUndoTheRunAndEnd) {
    const bool whileRunning = GetParam().whileRunning;
    startHeldRun();
    EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
    if (!whileRunning) {
        SetEvent(release_);
        ASSERT_TRUE(waitForInstallation());
    }
    ASSERT_FALSE(filesIn(installDirectory()).empty());
    HANDLE releaser =
        CreateThread(nullptr, 0, releaseLater, release_, 0, nullptr);
    ASSERT_NE(releaser, nullptr);
    shell_->nextAnswer = IDYES;
    if (GetParam().byClosing)
        SendMessageA(frame(), WM_CLOSE, 0, 0);
    else
        SendMessageA(frame(), WM_COMMAND, IDC_FRAME_CANCEL, 0);
    WaitForSingleObject(releaser, INFINITE);
    CloseHandle(releaser);
    ASSERT_TRUE(pump(30000, [this] { return !worker_->running(); }));
    pump(100);
    EXPECT_TRUE(takeQuitMessage()) << "the wizard ended";
    EXPECT_EQ(filesIn(installDirectory()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    WhileRunningOrAfterTheFailure, CancelTest,
    ::testing::Values(Quitting{"cancel while running", true, false},
                      Quitting{"close while running", true, true},
                      Quitting{"cancel after the failure", false, false},
                      Quitting{"close after the failure", false, true}));

// Makes no thread while `threadsRefused` is set, as the system does when
// it is out of memory; else the system's own.
bool threadsRefused = false;
HANDLE refusingThreads(LPTHREAD_START_ROUTINE routine, void* parameter) {
    if (!threadsRefused) return startSystemThread(routine, parameter);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// A wizard whose worker thread cannot be made.
class RefusedThreadTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        threadsRefused = true;
        worker_.reset(new InstallWorkerThread(refusingThreads));
        context_.worker = worker_.get();
    }
    void TearDown() override {
        threadsRefused = false;
        WizardTest::TearDown();
    }
    void pressRetry() {
        SendMessageA(page(PageProgress), WM_COMMAND, IDC_PROGRESS_RETRY, 0);
    }
};

// A worker whose thread cannot start is a failed run: the page offers
// Retry at once instead of waiting for a report that never comes, the
// navigation stays locked, and a Retry once a thread can be made installs.
TEST_F(RefusedThreadTest, ThePageOffersRetryAndARetryLaterInstalls) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageProgress));
    pump(100);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(pageOnShow(), PageProgress);
        EXPECT_TRUE(visible(pageItem(PageProgress, IDC_PROGRESS_RETRY)));
        EXPECT_FALSE(worker_->running());
        EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
        EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
        EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
        pressRetry();
        pump(100);
    }
    threadsRefused = false;
    pressRetry();
    ASSERT_TRUE(waitForInstallation());
    EXPECT_EQ(pageOnShow(), PageFinish);
    EXPECT_EQ(readWholeFile(installDirectory() + "\\system\\english.lng"),
              sampleFile("/files/system/english.lng"));
}

// Cancel after a run that never started asks the quit question, and Yes
// ends the wizard with nothing written.
TEST_F(RefusedThreadTest, CancelAndYesEndTheWizard) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageProgress));
    shell_->nextAnswer = IDYES;
    SendMessageA(frame(), WM_COMMAND, IDC_FRAME_CANCEL, 0);
    pump(100);
    ASSERT_EQ(shell_->boxCount(), 1u);
    EXPECT_EQ(shell_->boxes[0].caption, "Quit Installation");
    EXPECT_TRUE(takeQuitMessage()) << "the wizard ended";
    EXPECT_EQ(filesIn(installDirectory()), std::vector<std::string>{});
}

}  // namespace
