// The wizard at 96, 120, 144 and 192 DPI (Wine's LogPixels, read when a
// process starts): on every page in every sample language no control
// overlaps another, none reaches out of its window, no text is cut off,
// the link's letters keep off its edges and the logo fills its frame, also
// once the windows are told of a move to another monitor's DPI. The
// 144 DPI pictures go to <build>/screenshots beside the 96 DPI ones.
//
// The test program sets LogPixels and runs itself again for each DPI; it
// runs in a Wine prefix of its own, since every Wine program started
// meanwhile would come up at that DPI.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "tests/gui/support/CapturedImage.h"
#include "tests/gui/support/RunAgain.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/support/WindowCapture.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "ui/Dpi.h"

namespace {

constexpr char DpiVariable[] = "LYRENTA_TEST_DPI";
constexpr char DesktopKey[] = "Control Panel\\Desktop";

const char* const PageNames[WizardPageCount] = {
    "0-language",   "1-welcome", "2-license",  "3-destination", "4-filetypes",
    "5-connection", "6-summary", "7-progress", "8-finish",
};

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT placeIn(HWND window, HWND parent) {
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Group boxes and etched frames are drawn around other controls.
bool surrounds(HWND window) {
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const std::string name = className(window);
    if (name == "Button") return (style & BS_TYPEMASK) == BS_GROUPBOX;
    return name == "Static" && (style & SS_TYPEMASK) == SS_ETCHEDFRAME;
}

std::vector<HWND> shownChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) children.push_back(child);
    return children;
}

std::string textOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string describe(HWND window) {
    std::ostringstream text;
    text << className(window) << " " << GetDlgCtrlID(window) << " \""
         << textOf(window) << "\"";
    return text.str();
}

// Overlaps between the shown children of one window, and children that
// reach out of it.
void expectLaidOut(HWND parent) {
    RECT client;
    GetClientRect(parent, &client);
    const std::vector<HWND> children = shownChildren(parent);
    for (size_t a = 0; a < children.size(); ++a) {
        const RECT one = placeIn(children[a], parent);
        EXPECT_TRUE(contains(client, one))
            << describe(children[a]) << " reaches out of its window";
        for (size_t b = a + 1; b < children.size(); ++b) {
            const RECT other = placeIn(children[b], parent);
            RECT common;
            if (!IntersectRect(&common, &one, &other)) continue;
            if (surrounds(children[a]) && contains(one, other)) continue;
            if (surrounds(children[b]) && contains(other, one)) continue;
            ADD_FAILURE() << describe(children[a]) << " overlaps "
                          << describe(children[b]);
        }
    }
}

// The room a control leaves its text, or an empty rectangle when it shows
// none that this test measures (lists, edits, pictures, bars).
RECT textRoom(HWND control, UINT* format) {
    RECT room;
    GetClientRect(control, &room);
    const std::string name = className(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    *format = DT_CALCRECT | DT_WORDBREAK;
    if (name == "Static") {
        const LONG kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_RIGHT && kind != SS_CENTER)
            return RECT{};
        if (style & SS_NOPREFIX) *format |= DT_NOPREFIX;
        if (style & SS_CENTERIMAGE) *format = DT_CALCRECT | DT_SINGLELINE;
        return room;
    }
    if (name == "Button") {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX) {
            // The caption sits in the frame's top line, clear of its corners.
            room.right -= 2 * GetSystemMetrics(SM_CXEDGE) + 8;
            *format = DT_CALCRECT | DT_SINGLELINE;
            return room;
        }
        if (kind != BS_AUTOCHECKBOX && kind != BS_AUTORADIOBUTTON)
            return RECT{};
        // The box and the gap before the text.
        room.right -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        if (!(style & BS_MULTILINE)) *format = DT_CALCRECT | DT_SINGLELINE;
        return room;
    }
    if (name == "FlatButtonClass") {
        InflateRect(&room, -1, -1);  // the frame
        *format = DT_CALCRECT | DT_SINGLELINE;
        return room;
    }
    return RECT{};
}

void expectTextsFit(HWND parent) {
    for (HWND control : shownChildren(parent)) {
        const std::string text = textOf(control);
        UINT format = 0;
        const RECT room = textRoom(control, &format);
        if (text.empty() || IsRectEmpty(&room)) continue;
        HDC dc = GetDC(control);
        HGDIOBJ old =
            SelectObject(dc, HGDIOBJ(SendMessageA(control, WM_GETFONT, 0, 0)));
        RECT needed = {0, 0, room.right - room.left, 0};
        DrawTextA(dc, text.c_str(), -1, &needed, format);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        EXPECT_LE(needed.right, room.right - room.left)
            << describe(control) << " is cut off on the right";
        EXPECT_LE(needed.bottom, room.bottom - room.top)
            << describe(control) << " is cut off at the bottom";
    }
}

// The link draws only its letters: a text cut off at a side leaves ink in
// the first or last column.
void expectLinkUncut(HWND link) {
    CapturedImage image;
    ASSERT_TRUE(captureClientArea(link, &image));
    ASSERT_GT(image.width(), 2);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(image.pixel(0, y), face) << "the link is cut off at the left";
        EXPECT_EQ(image.pixel(image.width() - 1, y), face)
            << "the link is cut off at the right";
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != face) ++ink;
    }
    EXPECT_GT(ink, 0) << "the link shows nothing";
}

// The logo's bitmap fills its sunken frame as at 96 DPI, not a smaller
// picture in the middle of a larger frame.
void expectLogoFills(HWND page) {
    for (HWND child : shownChildren(page)) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
            continue;
        BITMAP bitmap = {};
        ASSERT_NE(GetObjectA(HGDIOBJ(SendMessageA(child, STM_GETIMAGE,
                                                  IMAGE_BITMAP, 0)),
                             sizeof bitmap, &bitmap),
                  0);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_LE(bitmap.bmWidth, client.right);
        EXPECT_LE(bitmap.bmHeight, client.bottom);
        EXPECT_GE(bitmap.bmWidth * 10, client.right * 9);
        EXPECT_GE(bitmap.bmHeight * 10, client.bottom * 9);
        return;
    }
    ADD_FAILURE() << "no logo on the language page";
}

// What Windows sends every window below a per-monitor window once it has
// moved to a monitor of another DPI.
void notifyDpiChanged(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageA(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
        notifyDpiChanged(child);
    }
}

// The heights of the fonts the frame's buttons draw with.
std::vector<LONG> buttonFontHeights(HWND frame) {
    std::vector<LONG> heights;
    for (HWND child : shownChildren(frame)) {
        if (className(child) != "FlatButtonClass") continue;
        LOGFONTA font = {};
        GetObjectA(HGDIOBJ(SendMessageA(child, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        heights.push_back(font.lfHeight);
    }
    return heights;
}

// As the setup's manifest declares it.
void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto setContext =
        reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(
            GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (setContext == nullptr || !setContext(HANDLE(-4))) SetProcessDPIAware();
}

using DpiLayoutTest = WizardTest;

// The part run again at each DPI.
TEST_F(DpiLayoutTest, AtTheSystemDpi) {
    const char* wanted = std::getenv(DpiVariable);
    if (wanted == nullptr) GTEST_SKIP() << "run by EveryDpi";
    becomeDpiAware();
    const int dpi = std::atoi(wanted);
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
    ReleaseDC(nullptr, screen);

    // Beside `make run`'s pictures when the build names that folder.
    std::string directory = environmentDirectory("LYRENTA_SCREENSHOTS");
    if (directory.empty()) directory = artifactDirectory("screenshots");
    CreateDirectoryA(directory.c_str(), nullptr);
    for (const char* language :
         {"English", "Deutsch", "Dansk", "Magyar", "Srpski"}) {
        SCOPED_TRACE(language);
        startWithStoredLanguage(language);
        ASSERT_NE(createFrame(), nullptr);
        SetForegroundWindow(frame());
        for (int index = 0; index < WizardPageCount; ++index) {
            SCOPED_TRACE(PageNames[index]);
            ASSERT_TRUE(walkTo(index));
            SetFocus(button(IDC_FRAME_HELP));
            pump(20);
            expectLaidOut(frame());
            expectLaidOut(page(index));
            expectTextsFit(frame());
            expectTextsFit(page(index));
            if (index == PageLanguage) expectLogoFills(page(index));
            if (index == PageWelcome)
                expectLinkUncut(pageItem(index, IDC_WELCOME_PORTAL_LINK));
            if (index == PageLanguage || index == PageWelcome) {
                // A move to a monitor of this same DPI: what the wizard
                // draws by hand is made again at the size it had.
                SCOPED_TRACE("after a DPI change");
                const std::vector<LONG> fonts = buttonFontHeights(frame());
                EXPECT_FALSE(fonts.empty());
                notifyDpiChanged(frame());
                pump(20);
                EXPECT_EQ(buttonFontHeights(frame()), fonts);
                expectLaidOut(page(index));
                expectTextsFit(frame());
                if (index == PageLanguage) expectLogoFills(page(index));
                if (index == PageWelcome)
                    expectLinkUncut(pageItem(index, IDC_WELCOME_PORTAL_LINK));
            }
            if (dpi != 144) continue;
            CapturedImage image;
            ASSERT_TRUE(captureWindow(frame(), &image));
            const std::string path = directory + "\\wizard-144dpi-" + language +
                                     "-" + PageNames[index] + ".png";
            EXPECT_TRUE(image.savePng(path.c_str())) << path;
        }
        frame_.reset();
    }
}

bool setLogPixels(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExA(key, "LogPixels", 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&dpi),
                                    sizeof dpi) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// This program again, with only the part above, at `dpi`; its exit code.
DWORD runAt(DWORD dpi) {
    return runThisProgramAgain("DpiLayoutTest.AtTheSystemDpi", DpiVariable,
                               std::to_string(dpi).c_str(), 200000);
}

TEST(DpiLayout, EveryDpi) {
    if (std::getenv(DpiVariable) != nullptr) GTEST_SKIP();
    for (DWORD dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        ASSERT_TRUE(setLogPixels(dpi));
        EXPECT_EQ(runAt(dpi), 0u) << "the layout at " << dpi << " DPI";
    }
    EXPECT_TRUE(setLogPixels(96));
}

}  // namespace
