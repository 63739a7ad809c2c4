// The wizard with the keyboard alone, through real key events (SendInput):
// Tab moves through the page and then the frame's enabled buttons, Enter
// presses the default action, Esc Cancel, Space the focused control, Alt
// with the underlined letter the control it names; a flat button with the
// focus shows it and tells assistive technology what it is.

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui/support/CapturedImage.h"
#include "tests/gui/support/WindowCapture.h"
#include "tests/gui/wizard/WizardFixture.h"

namespace {

class KeyboardTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        ASSERT_NE(createFrame(), nullptr);
        SetForegroundWindow(frame());
        pump(20);
        ASSERT_EQ(GetForegroundWindow(), frame());
    }

    // One key pressed and released, with Alt or Shift held around it.
    void press(WORD key, WORD modifier = 0) {
        std::vector<INPUT> events;
        auto add = [&events](WORD code, bool up) {
            INPUT event = {};
            event.type = INPUT_KEYBOARD;
            event.ki.wVk = code;
            event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            events.push_back(event);
        };
        if (modifier != 0) add(modifier, false);
        add(key, false);
        add(key, true);
        if (modifier != 0) add(modifier, true);
        SendInput(UINT(events.size()), events.data(), sizeof(INPUT));
        pump(60);
    }

    bool ticked(int pageIndex, int id) {
        return IsDlgButtonChecked(page(pageIndex), id) == BST_CHECKED;
    }
};

TEST_F(KeyboardTest, TabMovesThroughThePageThenTheEnabledButtons) {
    ASSERT_TRUE(walkTo(PageLicense));
    SendDlgItemMessageA(page(PageLicense), IDC_LICENSE_AGREE, BM_SETCHECK,
                        BST_UNCHECKED, 0);
    SendMessageA(frame(), WM_WIZARD_ENABLE, WizardEnableNextOnly, 0);
    // The page's first control, the licence text, has the focus when it
    // comes up, shown from its first line; Next is disabled until the box
    // is ticked, so Tab passes it by.
    EXPECT_EQ(GetFocus(), pageItem(PageLicense, IDC_LICENSE_TEXT));
    EXPECT_EQ(SendDlgItemMessageA(page(PageLicense), IDC_LICENSE_TEXT,
                                  EM_GETFIRSTVISIBLELINE, 0, 0),
              0);
    const HWND order[] = {
        pageItem(PageLicense, IDC_LICENSE_TEXT),
        pageItem(PageLicense, IDC_LICENSE_AGREE),
        button(IDC_FRAME_CANCEL),
        button(IDC_FRAME_HELP),
        button(IDC_FRAME_PREVIOUS),
        pageItem(PageLicense, IDC_LICENSE_TEXT),
    };
    SetFocus(order[0]);
    pump(20);
    for (size_t step = 1; step < sizeof order / sizeof order[0]; ++step) {
        press(VK_TAB);
        EXPECT_EQ(GetFocus(), order[step]) << "after Tab " << step;
    }
    // Shift+Tab goes back: from the frame's first button into the page.
    press(VK_TAB);
    press(VK_TAB);
    ASSERT_EQ(GetFocus(), button(IDC_FRAME_CANCEL));
    press(VK_TAB, VK_SHIFT);
    EXPECT_EQ(GetFocus(), pageItem(PageLicense, IDC_LICENSE_AGREE));
    // Enter in the read-only licence text is the page's default action too.
    SetFocus(order[0]);
    press(VK_RETURN);
    EXPECT_EQ(pageOnShow(), PageLicense);  // Next is disabled
    press('A', VK_MENU);
    SetFocus(order[0]);
    press(VK_RETURN);
    EXPECT_EQ(pageOnShow(), PageDestination);
}

TEST_F(KeyboardTest, LettersEnterSpaceAndEscPressWhatTheyName) {
    ASSERT_TRUE(walkTo(PageLicense));
    ASSERT_FALSE(ticked(PageLicense, IDC_LICENSE_AGREE));
    // "I &agree to the license"
    press('A', VK_MENU);
    EXPECT_TRUE(ticked(PageLicense, IDC_LICENSE_AGREE));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    // Enter on the check box: the page's default action, Next.
    press(VK_RETURN);
    EXPECT_EQ(pageOnShow(), PageDestination);
    // "< &Previous"
    press('P', VK_MENU);
    EXPECT_EQ(pageOnShow(), PageLicense);
    // Space on the focused box clears it; on a focused flat button it
    // presses the button.
    SetFocus(pageItem(PageLicense, IDC_LICENSE_AGREE));
    press(VK_SPACE);
    EXPECT_FALSE(ticked(PageLicense, IDC_LICENSE_AGREE));
    press(VK_SPACE);
    SetFocus(button(IDC_FRAME_NEXT));
    press(VK_SPACE);
    EXPECT_EQ(pageOnShow(), PageDestination);
    // Enter on a focused flat button presses that button, not Next.
    SetFocus(button(IDC_FRAME_PREVIOUS));
    press(VK_RETURN);
    EXPECT_EQ(pageOnShow(), PageLicense);

    // Esc asks the quit question; No keeps the wizard.
    shell_->nextAnswer = IDNO;
    press(VK_ESCAPE);
    ASSERT_EQ(shell_->boxes.size(), 1u);
    EXPECT_EQ(shell_->boxes[0].text,
              "Are you sure you want to quit?\rLyrenta has not been "
              "installed yet.");
    EXPECT_EQ(pageOnShow(), PageLicense);
}

TEST_F(KeyboardTest, OnTheFinishPageEnterIsFinishedAndEscDoesNothing) {
    ASSERT_TRUE(walkTo(PageFinish));
    // The focus starts on the first box; Space toggles it.
    ASSERT_EQ(GetFocus(), pageItem(PageFinish, IDC_FINISH_RUN_PLAYER));
    const bool run = ticked(PageFinish, IDC_FINISH_RUN_PLAYER);
    press(VK_SPACE);
    EXPECT_NE(ticked(PageFinish, IDC_FINISH_RUN_PLAYER), run);
    // "&Show me the latest Lyrenta information"
    const bool info = ticked(PageFinish, IDC_FINISH_SHOW_INFO);
    press('S', VK_MENU);
    EXPECT_NE(ticked(PageFinish, IDC_FINISH_SHOW_INFO), info);
    // Cancel is gone: Esc asks nothing.
    press(VK_ESCAPE);
    EXPECT_TRUE(shell_->boxes.empty());
    ASSERT_NE(frame(), nullptr);
    press(VK_RETURN);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_TRUE(takeQuitMessage());
}

TEST_F(KeyboardTest, AFocusedFlatButtonShowsTheFocusOnceTheKeyboardIsUsed) {
    ASSERT_TRUE(walkTo(PageWelcome));
    HWND cancel = button(IDC_FRAME_CANCEL);
    CapturedImage unfocused, mouseFocused, keyboardFocused;
    SetFocus(button(IDC_FRAME_NEXT));
    ASSERT_TRUE(renderEraseBackground(cancel, &unfocused));
    // Before any key, as a mouse user sees it: no rectangle. Wine keeps no
    // such state (WM_QUERYUISTATE answers 0 whatever it was told) and shows
    // every focus; there, only the keyboard's case is looked at.
    if (SendMessageA(cancel, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) {
        SetFocus(cancel);
        ASSERT_TRUE(renderEraseBackground(cancel, &mouseFocused));
        EXPECT_TRUE(mouseFocused.sameAs(unfocused));
        SetFocus(button(IDC_FRAME_NEXT));
    }
    // Tab round to Cancel: the rectangle is drawn inside the frame, and
    // the frame and the text stay as they were.
    for (int tries = 0; tries < 8 && GetFocus() != cancel; ++tries)
        press(VK_TAB);
    ASSERT_EQ(GetFocus(), cancel);
    ASSERT_TRUE(renderEraseBackground(cancel, &keyboardFocused));
    EXPECT_FALSE(keyboardFocused.sameAs(unfocused));
    const int y = keyboardFocused.height() / 2;
    EXPECT_NE(keyboardFocused.pixel(3, y), unfocused.pixel(3, y));
    EXPECT_EQ(keyboardFocused.pixel(0, y), unfocused.pixel(0, y));
    EXPECT_EQ(keyboardFocused.pixel(1, y), unfocused.pixel(1, y));
}

TEST_F(KeyboardTest, FlatButtonsAreNamedPushButtonsForAssistiveTechnology) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (int id : {IDC_FRAME_NEXT, IDC_FRAME_CANCEL}) {
        IAccessible* object = nullptr;
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(
            button(id), DWORD(OBJID_CLIENT), IID_IAccessible,
            reinterpret_cast<void**>(&object))));
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(object->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON) << id;
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(self, &name), S_OK);
        const std::string text = textOf(button(id));
        std::string expected;
        for (char c : text)
            if (c != '&') expected += c;
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::wstring(name),
                  std::wstring(expected.begin(), expected.end()));
        SysFreeString(name);
        // The default action presses the button.
        if (id == IDC_FRAME_NEXT) {
            EXPECT_EQ(object->accDoDefaultAction(self), S_OK);
            pump(50);
            EXPECT_EQ(pageOnShow(), PageWelcome);
        }
        object->Release();
    }
    CoUninitialize();
}

}  // namespace
