// The frame driven under Wine: navigation and its enabling rules, the end
// of the wizard with and without the finish page, the quit question on
// Cancel and on the title bar's close.

#include <windows.h>

#include <gtest/gtest.h>

#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "install/SetupContext.h"
#include "setup/Startup.h"
#include "ui/WizardMessages.h"

namespace {

using FrameTest = WizardTest;

// The tests create the wizard frame through the fixture, drive it by button clicks, page walks and
// raw window messages, and compare what the windows show with the state the wizard keeps in
// choices_. Message boxes are recorded in shell_->boxes, and a test sets nextAnswer before the
// step that raises the question. The end of the wizard has two signs, checked separately: frame()
// turns null, and a quit message waits for the message loop. createFrame comes first in each test,
// under ASSERT, because the later steps need its window.
TEST_F(FrameTest, StartsHiddenPagesOnPageZeroWithTranslatedButtons) {
    ASSERT_NE(createFrame(), nullptr);
    EXPECT_TRUE(visible(frame()));
    EXPECT_EQ(frameWindow, frame());
    EXPECT_EQ(pageOnShow(), PageLanguage);
    EXPECT_EQ(choices_.currentPage, 0);
    for (int index = 0; index < WizardPageCount; ++index) {
        ASSERT_NE(page(index), nullptr) << index;
        EXPECT_EQ(GetParent(page(index)), frame());
    }
    EXPECT_EQ(textOf(frame()), "Lyrenta Installer");
    EXPECT_EQ(textOf(button(IDC_FRAME_NEXT)), "&Next >");
    EXPECT_EQ(textOf(button(IDC_FRAME_PREVIOUS)), "< &Previous");
    EXPECT_EQ(textOf(button(IDC_FRAME_CANCEL)), "&Cancel");
    EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_FALSE(visible(button(IDC_FRAME_FINISHED)));

    // At 96 DPI the separator spans the client area 39 pixels above its
    // bottom.
    RECT client, line;
    GetClientRect(frame(), &client);
    GetWindowRect(button(IDC_FRAME_SEPARATOR), &line);
    // GetWindowRect answers in screen coordinates, so both corners of the rectangle, passed as two
    // points, are mapped into the frame's client area. With a client height of 400 the separator
    // would then run from 361 to 363.
    MapWindowPoints(nullptr, frame(), reinterpret_cast<POINT*>(&line), 2);
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.top, client.bottom - 39);
    EXPECT_EQ(line.right, client.right);
    EXPECT_EQ(line.bottom - line.top, 2);
}

TEST_F(FrameTest, PreviousIsEnabledExactlyAwayFromPageZero) {
    ASSERT_NE(createFrame(), nullptr);
    // click reports false here because Previous is disabled on page zero, so the return value
    // itself is part of the check.
    EXPECT_FALSE(click(IDC_FRAME_PREVIOUS));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageWelcome);
    EXPECT_TRUE(enabled(button(IDC_FRAME_PREVIOUS)));
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_EQ(pageOnShow(), PageLanguage);
    EXPECT_EQ(choices_.currentPage, 0);
    EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
}

TEST_F(FrameTest, WalksToTheFinishPageWhereOnlyFinishedIsLeft) {
    ASSERT_NE(createFrame(), nullptr);
    // Page zero is already on show after creation, so the walk begins one page later.
    for (int index = PageWelcome; index <= PageFinish; ++index) {
        ASSERT_TRUE(walkTo(index));
        EXPECT_EQ(pageOnShow(), index);
        EXPECT_EQ(choices_.finished, index == PageFinish) << index;
    }
    EXPECT_FALSE(visible(button(IDC_FRAME_NEXT)));
    EXPECT_FALSE(visible(button(IDC_FRAME_PREVIOUS)));
    EXPECT_FALSE(visible(button(IDC_FRAME_CANCEL)));
    EXPECT_TRUE(visible(button(IDC_FRAME_FINISHED)));
    EXPECT_TRUE(visible(button(IDC_FRAME_HELP)));

    // Closing the window now performs Finished: no question, the frame ends
    // and the message loop is told to quit.
    SendMessageA(frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump(20);
    // (The finish page's runtime notice may have come; no question did.)
    for (const FakeShell::Box& box : shell_->boxes)
        EXPECT_NE(box.caption, "Quit Installation");
    EXPECT_EQ(frame(), nullptr);
    // A destroyed window alone would leave the message loop running; the quit message is what ends
    // it.
    EXPECT_TRUE(takeQuitMessage());
}

// A page that refuses to be left: its window procedure answers
// WM_PAGE_LEAVE itself and counts activations.
struct RefusingPage {
    // A window procedure is a plain callback without an object, so the saved procedure and the
    // counters have to be static.
    static WNDPROC original;
    static int activations;
    static int leaves;
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
        // The answer is given without calling the original procedure, so the page's own leave
        // handling does not run.
        if (message == WM_PAGE_LEAVE) {
            ++leaves;
            return FALSE;
        }
        // Activations are only counted; the message still goes on to the original procedure.
        if (message == WM_PAGE_ACTIVATE) ++activations;
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
};
WNDPROC RefusingPage::original = nullptr;
int RefusingPage::activations = 0;
int RefusingPage::leaves = 0;

TEST_F(FrameTest, APageRefusingToBeLeftStaysOnNextButNotOnPrevious) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    // The counters are static and would carry over into a repeated run. They are cleared after the
    // walk, so they cover only the two clicks below.
    RefusingPage::activations = RefusingPage::leaves = 0;
    RefusingPage::original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(page(PageDestination), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(&RefusingPage::proc)));

    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(RefusingPage::leaves, 1);
    EXPECT_EQ(pageOnShow(), PageDestination);
    EXPECT_EQ(choices_.currentPage, PageDestination);
    // A refused Next leaves the page as it is, without activating it a second time.
    EXPECT_EQ(RefusingPage::activations, 0);

    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    // Previous also sends WM_PAGE_LEAVE, taking the count from 1 to 2, but the frame moves on
    // despite the FALSE.
    EXPECT_EQ(RefusingPage::leaves, 2);
    EXPECT_EQ(pageOnShow(), PageLicense);
    // With the original procedure back, later messages to the page, those of its destruction
    // included, no longer pass through the counters.
    SetWindowLongPtrA(page(PageDestination), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(RefusingPage::original));
}

TEST_F(FrameTest, EnableMessagesSwitchNextAloneOrAllThree) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageWelcome));
    // The rows run in order on one frame, so each starts from the state the row before left.
    // PageWelcome is used because Previous is enabled there, which lets the Next-only rows show
    // that Previous and Cancel stay untouched.
    struct Case {
        WPARAM which;
        LPARAM enable;
        bool next, previous, cancel;
    } cases[] = {
        {WizardEnableNextOnly, 0, false, true, true},
        {WizardEnableNextOnly, 1, true, true, true},
        {7, 0, false, true, true},  // any non-zero value means Next alone
        {WizardEnableAll, 0, false, false, false},
        {WizardEnableAll, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SendMessageA(frame(), WM_WIZARD_ENABLE, c.which, c.enable);
        EXPECT_EQ(enabled(button(IDC_FRAME_NEXT)), c.next);
        EXPECT_EQ(enabled(button(IDC_FRAME_PREVIOUS)), c.previous);
        EXPECT_EQ(enabled(button(IDC_FRAME_CANCEL)), c.cancel);
        EXPECT_TRUE(enabled(button(IDC_FRAME_HELP)));
    }
}

TEST_F(FrameTest, CancelAndTheCloseBoxAskTheQuitQuestionBeforeTheEnd) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageLicense));
    shell_->nextAnswer = IDNO;
    ASSERT_TRUE(click(IDC_FRAME_CANCEL));
    SendMessageA(frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump(20);
    // One box comes from the Cancel button and one from SC_CLOSE; both were answered No.
    ASSERT_EQ(shell_->boxes.size(), 2u);
    for (const FakeShell::Box& box : shell_->boxes) {
        EXPECT_EQ(box.owner, frame());
        EXPECT_EQ(box.text,
                  "Are you sure you want to quit?\rLyrenta has not been "
                  "installed yet.");
        EXPECT_EQ(box.caption, "Quit Installation");
        EXPECT_EQ(box.type, UINT(MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND));
    }
    // No keeps the wizard where it was.
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(pageOnShow(), PageLicense);
    EXPECT_FALSE(takeQuitMessage());

    shell_->nextAnswer = IDYES;
    ASSERT_TRUE(click(IDC_FRAME_CANCEL));
    // The list was not cleared, so the two earlier boxes plus this one make three.
    EXPECT_EQ(shell_->boxes.size(), 3u);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_TRUE(takeQuitMessage());
}

TEST_F(FrameTest, InstallSuccessMovesToTheFinishPage) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageProgress));
    EXPECT_FALSE(choices_.finished);
    ASSERT_TRUE(waitForInstallation());
    EXPECT_EQ(pageOnShow(), PageFinish);
    EXPECT_TRUE(choices_.finished);
    EXPECT_TRUE(visible(button(IDC_FRAME_FINISHED)));
    EXPECT_NE(frame(), nullptr);
}

TEST_F(FrameTest, WithoutTheFinishPageInstallSuccessEndsTheWizardByItself) {
    // Set before createFrame, so the frame is built with PageProgress as its last page.
    skipFinalPage = true;
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageProgress));
    // The progress page is the last page now.
    EXPECT_TRUE(choices_.finished);
    EXPECT_FALSE(visible(button(IDC_FRAME_NEXT)));
    EXPECT_FALSE(visible(button(IDC_FRAME_FINISHED)));
    EXPECT_FALSE(click(IDC_FRAME_NEXT));

    // No click ends the wizard here. Messages are pumped until the frame is gone, and the
    // assertion fails if that does not happen within the limit.
    ASSERT_TRUE(pump(20000, [this] { return frame() == nullptr; }));
    EXPECT_TRUE(takeQuitMessage());
    // The page number outlives the frame and still names the progress page, so no move to the
    // finish page took place.
    EXPECT_EQ(choices_.currentPage, PageProgress);
}

}  // namespace
