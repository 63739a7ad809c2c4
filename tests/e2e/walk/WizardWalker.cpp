#include "tests/e2e/walk/WizardWalker.h"

#include "res/ResourceIds.h"
#include "tests/e2e/startup/ChildProcess.h"
#include "tests/gui/support/WindowCapture.h"

namespace {

constexpr DWORD StartTimeoutMs = 30000;
constexpr DWORD PageTimeoutMs = 5000;
constexpr DWORD ExitTimeoutMs = 10000;
// How long a page may take to paint before its screenshot is taken as is.
constexpr DWORD PaintTimeoutMs = 3000;
// The summary is the last page walked: Next on it would start the install.
constexpr int SummaryPage = 6;
constexpr int LanguagePage = 0;
constexpr int LicensePage = 2;
constexpr int DestinationPage = 3;
constexpr int ConnectionPage = 5;
constexpr char WalkLanguage[] = "English";
constexpr char WalkDestination[] = "C:\\Program Files\\Lyrenta";

const char* const PageNames[] = {
    "0-language",  "1-welcome",    "2-license", "3-destination",
    "4-filetypes", "5-connection", "6-summary",
};

struct PageSearch {
    HWND found = nullptr;
};

BOOL CALLBACK findVisiblePage(HWND child, LPARAM param) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(child)) {
        reinterpret_cast<PageSearch*>(param)->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND visiblePage(HWND frame) {
    PageSearch search;
    EnumChildWindows(frame, findVisiblePage, LPARAM(&search));
    return search.found;
}

// Waits for a page other than `previous` to be on show.
HWND waitForPage(HWND frame, HWND previous) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND page = visiblePage(frame);
        if (page != nullptr && page != previous) return page;
        if (GetTickCount() - start > PageTimeoutMs) return nullptr;
        Sleep(10);
    }
}

// What the mouse does to a flat button: press and release inside it.
void pressButton(HWND button) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// The same, queued: for a button whose command shows a modal box, which
// would hold a sent message until the box is answered.
void postButtonPress(HWND button) {
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// A first installation has no language chosen and Next disabled: select
// the walk's language in the list as a click would and tell the page.
void chooseLanguage(HWND page) {
    HWND list = GetDlgItem(page, IDC_LANGUAGE_LIST);
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                 LPARAM(WalkLanguage));
    if (index == LB_ERR) index = 0;
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_LIST, LBN_SELCHANGE),
                 LPARAM(list));
}

// The destination a user keeps: the one the setup proposes, inside the
// prefix's Program Files, as long as it names a folder there.
bool chooseDestination(HWND page) {
    char destination[MAX_PATH] = {};
    GetDlgItemTextA(page, IDC_DESTINATION_DIR, destination, MAX_PATH);
    if (destination[0] != '\0') return true;
    return SetDlgItemTextA(page, IDC_DESTINATION_DIR, WalkDestination) != 0;
}

}  // namespace

WizardWalker::WizardWalker(std::string screenshotDirectory)
    : directory_(std::move(screenshotDirectory)) {
    while (!directory_.empty() &&
           (directory_.back() == '\\' || directory_.back() == '/'))
        directory_.pop_back();
}

bool WizardWalker::fail(const std::string& what) {
    error_ = what;
    return false;
}

bool WizardWalker::saveScreenshot(HWND frame, int page) {
    const std::string path =
        directory_ + "\\wizard-" + PageNames[page] + ".png";
    // The setup paints on its own thread: a capture taken at a fixed moment
    // after Next can show a page without some of its controls.
    if (!saveSettledWindowPng(frame, path.c_str(), PaintTimeoutMs))
        return false;
    shots_.push_back(path);
    return true;
}

bool WizardWalker::walk(const std::string& setupPath) {
    ChildProcess child;
    if (!child.start(setupPath, "")) return fail("cannot start " + setupPath);
    HWND frame = child.waitForDialog(StartTimeoutMs);
    if (frame == nullptr || GetDlgItem(frame, IDC_FRAME_NEXT) == nullptr)
        return fail("the wizard did not appear");
    HWND next = GetDlgItem(frame, IDC_FRAME_NEXT);

    HWND page = nullptr;
    for (int index = 0; index <= SummaryPage; ++index) {
        page = waitForPage(frame, page);
        if (page == nullptr)
            return fail(std::string("page ") + PageNames[index] +
                        " did not come up");
        if (index == LanguagePage && !IsWindowEnabled(next))
            chooseLanguage(page);
        if (index == LicensePage &&
            SendDlgItemMessageA(page, IDC_LICENSE_AGREE, BM_GETCHECK, 0, 0) !=
                BST_CHECKED)
            SendDlgItemMessageA(page, IDC_LICENSE_AGREE, BM_CLICK, 0, 0);
        if (index == DestinationPage && !chooseDestination(page))
            return fail("no destination on " + std::string(PageNames[index]));
        // A first installation must pick a connection type before Next.
        if (index == ConnectionPage && !IsWindowEnabled(next))
            SendDlgItemMessageA(page, IDC_CONNECTION_NONE, BM_CLICK, 0, 0);
        if (!saveScreenshot(frame, index))
            return fail(std::string("no screenshot of ") + PageNames[index]);
        if (index == SummaryPage) break;
        if (!IsWindowEnabled(next))
            return fail(std::string("Next is disabled on ") + PageNames[index]);
        pressButton(next);
    }

    postButtonPress(GetDlgItem(frame, IDC_FRAME_CANCEL));
    std::string caption, text;
    if (!child.answerMessageBox(PageTimeoutMs, &caption, &text, IDYES, frame))
        return fail("no quit question after Cancel");
    DWORD code = 1;
    if (!child.waitForExit(ExitTimeoutMs, &code))
        return fail("the setup did not end after Yes");
    if (code != 0) return fail("the setup ended with " + std::to_string(code));
    return true;
}
