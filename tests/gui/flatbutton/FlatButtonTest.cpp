// The flat button driven under Wine: mouse messages and real mouse input,
// its drawing read back from memory, its text limit, cursor and colours.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/support/CapturedImage.h"
#include "tests/gui/support/GdiCount.h"
#include "tests/gui/support/MessagePump.h"
#include "tests/gui/support/WindowCapture.h"
#include "ui/FlatButton.h"
#include "ui/WizardMessages.h"

namespace {

// Registered once in SetUpTestSuite; SetUp then creates a parent of this class for each test.
constexpr char kParentClass[] = "LyrentaFlatButtonTestParent";
// Comes back in the low word of the wParam of WM_COMMAND, so the tests can tell which control sent
// it.
constexpr int kButtonId = 1000;
// In pixels. The button is created without a border style, so its client area has the same size:
// columns 0 to 119 and rows 0 to 31.
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;

// What the parent window saw.
struct ParentLog {
    // Raw wParam and lParam of each WM_COMMAND, in order of arrival: control id and notification
    // code in the first, the sending window in the second.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    bool destroyButtonOnCommand = false;
};
// Global because parentProc is a plain callback with no link to the fixture. SetUp resets it, so
// nothing carries over from one test to the next.
ParentLog parentLog;

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    if (message == WM_COMMAND) {
        // Logged before the button may be destroyed, so the command is counted in either case.
        parentLog.commands.emplace_back(wParam, lParam);
        if (parentLog.destroyButtonOnCommand) {
            // For a control notification lParam is the window handle of the sender, so this
            // destroys the button while its own notification is still being handled.
            DestroyWindow(reinterpret_cast<HWND>(lParam));
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Packs client coordinates as mouse messages carry them, 16 signed bits each. An x of -30 becomes
// 0xFFE2 in the low word, and the receiver has to sign-extend it to get -30 back.
LPARAM pointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

class FlatButtonTest : public ::testing::Test {
protected:
    // Window classes belong to the process and a name can be registered only once, so this is done
    // for the whole suite and not in SetUp.
    static void SetUpTestSuite() {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(registerFlatButtonClass(instance));
        WNDCLASSA parent = {};
        parent.lpfnWndProc = parentProc;
        parent.hInstance = instance;
        // Win32 takes a system colour index plus one in place of a brush handle; the offset keeps
        // index 0 distinct from a null brush.
        parent.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        parent.lpszClassName = kParentClass;
        ASSERT_NE(RegisterClassA(&parent), 0);
    }

    void SetUp() override {
        parentLog = ParentLog();
        HINSTANCE instance = GetModuleHandleA(nullptr);
        // Topmost, in a corner where centred frames and message boxes of
        // tests running beside this one do not come: the real-input test
        // needs the button to be the window under the pointer. It never
        // takes the activation from the windows of those tests.
        parent_ = CreateWindowExA(
            WS_EX_TOPMOST | WS_EX_NOACTIVATE, kParentClass, "flat button",
            WS_POPUP, 10, 620, 300, 120, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(parent_, nullptr);
        // For a child window the menu argument carries the control id. The offset of 40 leaves
        // parent area on the left, so a point 30 pixels left of the button still lies over the
        // parent: 10 + 40 - 30 = 20 on the screen.
        button_ = CreateWindowExA(
            0, kFlatButtonClassName, "Next >", WS_CHILD | WS_VISIBLE, 40, 40,
            kButtonWidth, kButtonHeight, parent_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance,
            nullptr);
        ASSERT_NE(button_, nullptr);
        ShowWindow(parent_, SW_SHOWNOACTIVATE);
        pumpMessages(20);
    }

    void TearDown() override {
        // Destroying the parent destroys the button with it, and this also works when a test has
        // already destroyed the button. The check matters because TearDown runs even after a
        // failed SetUp.
        if (parent_ != nullptr) DestroyWindow(parent_);
        pumpMessages(10);
    }

    // SendMessageA skips the queue and returns once the button has handled the message, so a test
    // can check the result at once. The wParam gives the button state after the event: left held
    // for a press or a move, nothing held for a release.
    void send(UINT message, int x, int y) {
        SendMessageA(button_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     pointParam(x, y));
    }

    CapturedImage render() {
        CapturedImage image;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(renderEraseBackground(button_, &image));
        return image;
    }

    void setColours(COLORREF face, COLORREF border, COLORREF text) {
        SendMessageA(button_, WM_FLAT_FACE, 0, static_cast<LPARAM>(face));
        SendMessageA(button_, WM_FLAT_BORDER, 0, static_cast<LPARAM>(border));
        SendMessageA(button_, WM_FLAT_TEXT, 0, static_cast<LPARAM>(text));
    }

    HWND parent_ = nullptr;
    HWND button_ = nullptr;
};

// One mouse message to the button, in its client coordinates; LoseCapture
// takes the capture away as another window would.
struct Step {
    enum Kind { Down, Move, Up, LoseCapture } kind;
    int x;
    int y;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    // Number of WM_COMMAND messages the steps must produce.
    size_t commands;
};

constexpr int kIn = 10;
constexpr int kOff = -30;  // left of the button

TEST_F(FlatButtonTest, ClickRulesFollowWherePressAndReleaseHappen) {
    // The last three cases fix the edges: x = 119 is still inside, while x = 120 and y = 32 are
    // already outside.
    const std::vector<ClickCase> cases = {
        {"press and release inside",
         {{Step::Down, kIn, kIn}, {Step::Up, kIn, kIn}},
         1},
        {"press, move off, release off",
         {{Step::Down, kIn, kIn},
          {Step::Move, kOff, kIn},
          {Step::Up, kOff, kIn}},
         0},
        {"press, move off and back on, release",
         {{Step::Down, kIn, kIn},
          {Step::Move, kOff, kIn},
          {Step::Move, kIn, kIn},
          {Step::Up, kIn, kIn}},
         1},
        {"press, release off without a move",
         {{Step::Down, kIn, kIn}, {Step::Up, kOff, kIn}},
         0},
        {"release without a press", {{Step::Up, kIn, kIn}}, 0},
        {"capture lost before the release",
         {{Step::Down, kIn, kIn},
          {Step::LoseCapture, 0, 0},
          {Step::Up, kIn, kIn}},
         0},
        {"release on the last column inside",
         {{Step::Down, kIn, kIn}, {Step::Up, kButtonWidth - 1, kIn}},
         1},
        {"release just past the right edge",
         {{Step::Down, kIn, kIn}, {Step::Up, kButtonWidth, kIn}},
         0},
        {"release just below the bottom edge",
         {{Step::Down, kIn, kIn}, {Step::Up, kIn, kButtonHeight}},
         0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one button and one log, so each case starts from an empty log.
        parentLog.commands.clear();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Down: send(WM_LBUTTONDOWN, step.x, step.y); break;
            case Step::Move: send(WM_MOUSEMOVE, step.x, step.y); break;
            case Step::Up: send(WM_LBUTTONUP, step.x, step.y); break;
            // Windows tells the button that it lost the capture. The release that follows is still
            // sent straight to the button, so a count of 0 shows that the loss itself ended the
            // press.
            case Step::LoseCapture: SetCapture(parent_); break;
            }
        }
        // After LoseCapture the parent still holds the mouse; without this the capture would carry
        // over into the next case.
        ReleaseCapture();
        // Fatal, because the checks below read the first entry and need it to exist.
        ASSERT_EQ(parentLog.commands.size(), c.commands);
        if (c.commands == 1) {
            EXPECT_EQ(parentLog.commands[0].first,
                      MAKEWPARAM(kButtonId, BN_CLICKED));
            EXPECT_EQ(parentLog.commands[0].second,
                      reinterpret_cast<LPARAM>(button_));
        }
    }
}

TEST_F(FlatButtonTest, PressCapturesTheMouseAndReleaseGivesItBack) {
    send(WM_LBUTTONDOWN, kIn, kIn);
    EXPECT_EQ(GetCapture(), button_);
    // Released off the button, so the capture must be given back even when no click results.
    send(WM_LBUTTONUP, kOff, kIn);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Real input through the system: the release off the button reaches it only
// because the press captured the mouse.
TEST_F(FlatButtonTest, RealMouseInputClicksOnlyWhenReleasedOnTheButton) {
    RECT bounds;
    // Screen coordinates, as SendInput works on the screen and not on the client area.
    GetWindowRect(button_, &bounds);
    const POINT on = {bounds.left + 10, bounds.top + 10};
    const POINT off = {bounds.left - 30, bounds.top + 10};
    // Each event carries its own absolute position, so that moves and button
    // changes reach the queue in order.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    auto input = [&](POINT at, DWORD buttons) {
        INPUT event = {};
        event.type = INPUT_MOUSE;
        // Absolute input spans the primary screen as 0 to 65535. The added 1 makes up for
        // rounding: column 10 of 1920 scales to 341, which converts back to 9.99 and would
        // truncate to column 9, while 342 gives 10.02.
        event.mi.dx = MulDiv(at.x, 65536, screenWidth) + 1;
        event.mi.dy = MulDiv(at.y, 65536, screenHeight) + 1;
        event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
        SendInput(1, &event, sizeof(event));
        // The high word tells which input is still in the queue. Waiting for it to empty lets each
        // event be handled before the next one is injected.
        pumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, 2000);
        pumpMessages(5);
    };
    // Unlike the face and the frame colour, so that the bounds cover text pixels alone.
    const COLORREF text = RGB(0, 0, 160);
    setColours(RGB(255, 255, 255), RGB(200, 0, 0), text);
    const RECT idle = render().boundsOf(text);

    input(on, MOUSEEVENTF_LEFTDOWN);
    input(off, 0);
    input(off, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(parentLog.commands.size(), 0u);
    // The release off the button ended the press: the button looks idle
    // again and the mouse is free.
    const RECT afterRelease = render().boundsOf(text);
    EXPECT_TRUE(EqualRect(&afterRelease, &idle));
    EXPECT_EQ(GetCapture(), nullptr);

    // The same press and move off, but now the pointer returns before the release. The first
    // gesture logged nothing, so the total must be exactly 1.
    input(on, MOUSEEVENTF_LEFTDOWN);
    input(off, 0);
    input(on, 0);
    input(on, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(parentLog.commands.size(), 1u);
}

// Whether `moved` holds the text of `still` shifted by (dx, dy) and nothing
// else: every text pixel moved, none added, the face elsewhere.
bool isShiftedText(const CapturedImage& still, const CapturedImage& moved,
                   COLORREF text, int dx, int dy) {
    int matched = 0;
    // The outermost rows and columns hold the frame and are left out.
    for (int y = 1; y + 1 < still.height(); ++y)
        for (int x = 1; x + 1 < still.width(); ++x) {
            if (still.pixel(x, y) != text) continue;
            if (moved.pixel(x + dx, y + dy) != text) return false;
            ++matched;
        }
    // Each text pixel of `still` was found at its own place in `moved`, so equal totals mean that
    // `moved` has no extra ones. The total covers the whole image, so the text colour must differ
    // from the frame's. Requiring a match keeps two images without text from passing as 0 == 0.
    return matched > 0 && matched == moved.count(text);
}

// The pressed look moves the drawn text two pixels right and two down while
// the pointer is over the pressed button; the face and frame stay.
TEST_F(FlatButtonTest, PressedLookShiftsTheTextWhilePointerIsOver) {
    const COLORREF face = RGB(250, 250, 210);
    const COLORREF border = RGB(200, 0, 0);
    const COLORREF text = RGB(0, 0, 160);
    setColours(face, border, text);

    const CapturedImage idle = render();
    const RECT idleBounds = idle.boundsOf(text);
    ASSERT_GT(idleBounds.right, idleBounds.left) << "no text drawn";

    send(WM_LBUTTONDOWN, kIn, kIn);
    const CapturedImage pressed = render();
    EXPECT_TRUE(isShiftedText(idle, pressed, text, 2, 2));
    EXPECT_FALSE(isShiftedText(idle, pressed, text, 0, 0));
    // The corner and the first pixel inside it keep their colours, so the frame and face did not
    // shift with the text.
    EXPECT_EQ(pressed.pixel(0, 0), border);
    EXPECT_EQ(pressed.pixel(1, 1), face);

    send(WM_MOUSEMOVE, kOff, kIn);
    EXPECT_TRUE(isShiftedText(idle, render(), text, 0, 0)) << "moved off";

    send(WM_MOUSEMOVE, kIn, kIn);
    EXPECT_TRUE(isShiftedText(idle, render(), text, 2, 2)) << "back on";

    send(WM_LBUTTONUP, kIn, kIn);
    EXPECT_TRUE(isShiftedText(idle, render(), text, 0, 0)) << "released";
}

// Repainting makes no GDI object that it does not delete again.
TEST_F(FlatButtonTest, RepaintsDoNotGrowTheGdiObjects) {
    // Lets objects that are created once, on a first paint, exist before the count is taken.
    for (int i = 0; i < 3; ++i) render();
    const GdiReading before = readGdiObjects();
    for (int i = 0; i < 40; ++i) {
        // Alternates press and release so that both looks are painted, 20 times each. The last
        // round, 39, is a release and leaves the button idle.
        send(i % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP, kIn, kIn);
        render();
    }
    const GdiReading after = readGdiObjects();
    EXPECT_EQ(after, before)
        << before.describe() << ", then " << after.describe();
}

TEST_F(FlatButtonTest, DrawsDefaultColoursUntilToldOtherwise) {
    const CapturedImage image = render();
    EXPECT_EQ(image.pixel(0, 0), FlatButton::kDefaultBorder);
    EXPECT_EQ(image.pixel(kButtonWidth - 1, kButtonHeight - 1),
              FlatButton::kDefaultBorder);
    EXPECT_EQ(image.pixel(1, 1), FlatButton::kDefaultFace);
    // The text has the frame's grey too: more grey pixels than the frame.
    const int perimeter = 2 * kButtonWidth + 2 * kButtonHeight - 4;
    // A frame one pixel wide takes 2 * 120 + 2 * 32 - 4 = 300 pixels; the 4 are the corners, which
    // a row and a column both count.
    EXPECT_GT(image.count(FlatButton::kDefaultText), perimeter);
}

TEST_F(FlatButtonTest, ColourMessagesSetFaceFrameAndText) {
    const COLORREF face = RGB(10, 200, 30);
    const COLORREF border = RGB(250, 0, 250);
    const COLORREF text = RGB(0, 0, 90);
    setColours(face, border, text);

    const CapturedImage image = render();
    const int perimeter = 2 * kButtonWidth + 2 * kButtonHeight - 4;
    // An exact count: a gap in the frame would give fewer than 300 pixels, a thicker line more. It
    // works because face and text have other colours.
    EXPECT_EQ(image.count(border), perimeter);
    EXPECT_EQ(image.pixel(0, 0), border);
    EXPECT_EQ(image.pixel(kButtonWidth - 1, kButtonHeight / 2), border);
    EXPECT_EQ(image.pixel(1, 1), face);
    // The innermost corner, (118, 30), diagonally next to the frame's last pixel.
    EXPECT_EQ(image.pixel(kButtonWidth - 2, kButtonHeight - 2), face);
    EXPECT_GT(image.count(text), 0);
}

TEST_F(FlatButtonTest, DisabledButtonDrawsItsTextInTheBorderColour) {
    const COLORREF border = RGB(200, 0, 0);
    const COLORREF text = RGB(0, 0, 160);
    setColours(RGB(255, 255, 255), border, text);
    const int perimeter = 2 * kButtonWidth + 2 * kButtonHeight - 4;

    EnableWindow(button_, FALSE);
    const CapturedImage disabled = render();
    EXPECT_EQ(disabled.count(text), 0);
    // More than the frame alone, so the text is drawn in this colour and has not just vanished.
    EXPECT_GT(disabled.count(border), perimeter);

    // Enabling must bring back the text colour set earlier, with no new colour message.
    EnableWindow(button_, TRUE);
    const CapturedImage enabled = render();
    EXPECT_GT(enabled.count(text), 0);
    EXPECT_EQ(enabled.count(border), perimeter);
}

TEST_F(FlatButtonTest, SetTextKeepsTheFirst254Characters) {
    struct TextCase {
        size_t length;
        size_t kept;
    };
    // Above the limit, at it, just below it, and empty.
    for (const TextCase c : {TextCase{300, 254}, TextCase{254, 254},
                             TextCase{253, 253}, TextCase{0, 0}}) {
        SCOPED_TRACE(c.length);
        std::string text;
        // Runs through the alphabet, so a text cut at the wrong end would differ from the expected
        // one and not just match in length.
        for (size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        // Succeeds even when the text is cut: 300 characters are accepted and 254 kept.
        EXPECT_TRUE(SetWindowTextA(button_, text.c_str()));
        // Larger than the longest text, so that any cut comes from the button and not from this
        // buffer.
        char read[512] = {};
        EXPECT_EQ(GetWindowTextA(button_, read, sizeof(read)),
                  static_cast<int>(c.kept));
        EXPECT_EQ(std::string(read), text.substr(0, c.kept));
    }
}

TEST_F(FlatButtonTest, NewTextIsDrawn) {
    const COLORREF text = RGB(0, 0, 160);
    setColours(RGB(255, 255, 255), RGB(200, 0, 0), text);
    SetWindowTextA(button_, "i");
    const RECT narrow = render().boundsOf(text);
    SetWindowTextA(button_, "WWWW");
    const RECT wide = render().boundsOf(text);
    // If the old text were still drawn, both widths would be equal; the factor of 3 also asks for
    // more than a chance difference of a few pixels.
    EXPECT_GT(wide.right - wide.left, 3 * (narrow.right - narrow.left));
}

// The hand: 32 x 32, monochrome, hot spot on the fingertip, which is drawn
// black; the corner shows the screen.
TEST_F(FlatButtonTest, CursorIsTheHandWithItsHotSpotOnTheFingertip) {
    // Sent by hand with the hit-test code in the low word and the mouse message in the high word,
    // so the real pointer need not be over the button. TRUE means the button set the cursor
    // itself.
    EXPECT_EQ(
        SendMessageA(button_, WM_SETCURSOR, reinterpret_cast<WPARAM>(button_),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        TRUE);
    HCURSOR hand = GetCursor();
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, LoadCursor(nullptr, IDC_ARROW));

    ICONINFO info = {};
    // Hands out copies of the cursor's bitmaps, which the caller has to delete.
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(FlatButton::kCursorHotSpotX));
    EXPECT_EQ(info.yHotspot, static_cast<DWORD>(FlatButton::kCursorHotSpotY));
    EXPECT_EQ(info.hbmColor, nullptr);  // monochrome: AND over XOR in the mask
    BITMAP mask = {};
    ASSERT_NE(GetObjectA(info.hbmMask, sizeof(mask), &mask), 0);
    EXPECT_EQ(mask.bmWidth, 32);
    // Twice the cursor's height: rows 0 to 31 are the AND mask, rows 32 to 63 the XOR mask.
    EXPECT_EQ(mask.bmHeight, 64);

    std::vector<unsigned char> bits(static_cast<size_t>(mask.bmWidthBytes) *
                                    64);
    ASSERT_GT(GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()),
                            bits.data()),
              0);
    // Reads one mask bit; the leftmost pixel is the highest bit of its byte. For x = 10 that is
    // byte 1, shifted right by 7 - 2 = 5. Adding 32 to y reads the XOR mask.
    auto bit = [&](int x, int y) {
        return (bits[static_cast<size_t>(y) * mask.bmWidthBytes + x / 8] >>
                (7 - x % 8)) &
               1;
    };
    const int hx = FlatButton::kCursorHotSpotX;
    const int hy = FlatButton::kCursorHotSpotY;
    // An AND bit of 0 blanks the screen pixel, and the XOR bit then picks black for 0 or white for
    // 1. An AND bit of 1 keeps the screen pixel.
    EXPECT_EQ(bit(hx, hy), 0) << "fingertip is opaque";
    EXPECT_EQ(bit(hx, hy + 32), 0) << "fingertip is black";
    EXPECT_EQ(bit(hx, hy + 2 + 32), 1) << "finger is white inside";
    EXPECT_EQ(bit(0, 0), 1) << "corner is transparent";
    EXPECT_EQ(bit(31, 31), 1);
    // Only the mask needs deleting, as a monochrome cursor has no colour bitmap.
    DeleteObject(info.hbmMask);
}

TEST_F(FlatButtonTest, ParentMayDestroyTheButtonWhileHandlingTheClick) {
    // The parent destroys the button inside WM_COMMAND, so control returns to the button's release
    // handling after its window is gone.
    parentLog.destroyButtonOnCommand = true;
    send(WM_LBUTTONDOWN, kIn, kIn);
    send(WM_LBUTTONUP, kIn, kIn);
    EXPECT_EQ(parentLog.commands.size(), 1u);
    // Shows that the window really was destroyed during the click; TearDown then has only the
    // parent left to destroy.
    EXPECT_FALSE(IsWindow(button_));
}

}  // namespace
