// Every one-line text of the pages fits its control in every language the
// sample carries: a translation that is too long would be cut off on
// screen without anyone noticing.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/wizard/WizardFixture.h"

namespace {

struct Control {
    HWND window;
    std::string className;
    LONG style;
};

BOOL CALLBACK collect(HWND window, LPARAM list) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    reinterpret_cast<std::vector<Control>*>(list)->push_back(
        {window, name, GetWindowLongA(window, GWL_STYLE)});
    return TRUE;
}

// The room a control gives its text on one line, or -1 when the control
// shows no one-line text (lists, edits, group boxes, several lines).
int roomForOneLine(const Control& control, int lineHeight) {
    RECT client;
    GetClientRect(control.window, &client);
    if (client.bottom >= 2 * lineHeight) return -1;
    if (control.className == "Static") {
        const LONG kind = control.style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_RIGHT && kind != SS_CENTER) return -1;
        return client.right;
    }
    if (control.className == "Button") {
        const LONG kind = control.style & BS_TYPEMASK;
        if (kind != BS_AUTOCHECKBOX && kind != BS_AUTORADIOBUTTON &&
            kind != BS_CHECKBOX && kind != BS_RADIOBUTTON)
            return -1;
        // The box and the gap before the text.
        return client.right - GetSystemMetrics(SM_CXMENUCHECK) - 4;
    }
    return -1;
}

using TextFitTest = WizardTest;

TEST_F(TextFitTest, OneLineTextsFitTheirControls) {
    for (const char* language : {"English", "Deutsch", "Dansk"}) {
        SCOPED_TRACE(language);
        startWithStoredLanguage(language);
        ASSERT_NE(createFrame(), nullptr);
        for (int index = 0; index <= PageSummary; ++index) {
            ASSERT_TRUE(walkTo(index));
            std::vector<Control> controls;
            EnumChildWindows(page(index), collect, LPARAM(&controls));
            for (const Control& control : controls) {
                const std::string text = textOf(control.window);
                if (text.empty()) continue;
                HDC dc = GetDC(control.window);
                HGDIOBJ old = SelectObject(
                    dc,
                    HGDIOBJ(SendMessageA(control.window, WM_GETFONT, 0, 0)));
                SIZE extent = {};
                GetTextExtentPoint32A(dc, text.c_str(), int(text.size()),
                                      &extent);
                SelectObject(dc, old);
                ReleaseDC(control.window, dc);
                const int room = roomForOneLine(control, extent.cy);
                if (room < 0) continue;
                EXPECT_LE(extent.cx, room)
                    << "page " << index << ", control "
                    << GetDlgCtrlID(control.window) << ": \"" << text << "\"";
            }
        }
        frame_.reset();
    }
}

}  // namespace
