#include "tests/e2e/walk/WizardWalker.h"

#include "res/ResourceIds.h"
#include "tests/gui/support/CapturedImage.h"
#include "tests/gui/support/WindowCapture.h"

namespace {

constexpr DWORD StartTimeoutMs = 30000;
constexpr DWORD PageTimeoutMs = 5000;
constexpr DWORD ExitTimeoutMs = 20000;
// The finish page checks the audio runtime 300 ms after it is shown.
constexpr DWORD NoticeTimeoutMs = 1500;
// How long a page may take to paint before its screenshot is taken as is.
constexpr DWORD PaintTimeoutMs = 3000;

enum WalkPage {
    LanguagePage = 0,
    LicensePage = 2,
    DestinationPage = 3,
    ConnectionPage = 5,
    SummaryPage = 6,
    ProgressPage = 7,
    FinishPage = 8,
};

const char* const PageNames[] = {
    "0-language",   "1-welcome", "2-license",  "3-destination", "4-filetypes",
    "5-connection", "6-summary", "7-progress", "8-finish",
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
HWND waitForPage(HWND frame, HWND previous, DWORD timeoutMs = PageTimeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND page = visiblePage(frame);
        if (page != nullptr && page != previous) return page;
        if (!IsWindow(frame) || GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(10);
    }
}

// What the mouse does to a flat button: press and release inside it.
void pressButton(HWND button) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// The same, queued: for a button whose command shows a modal box or ends
// the program, which would hold a sent message.
void postButtonPress(HWND button) {
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// Selects the language in the list as a click would and tells the page.
void chooseLanguage(HWND page, const std::string& language) {
    HWND list = GetDlgItem(page, IDC_LANGUAGE_LIST);
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                 LPARAM(language.c_str()));
    if (index == LB_ERR) index = 0;
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) == index) return;
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_LIST, LBN_SELCHANGE),
                 LPARAM(list));
}

bool ticked(HWND page, int id) {
    return SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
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
    if (directory_.empty()) return true;
    const std::string path =
        directory_ + "\\wizard-" + PageNames[page] + ".png";
    // The setup paints on its own thread: a capture taken at a fixed moment
    // after Next can show a page without some of its controls. The progress
    // page's bars may move on between any two captures: the last one counts.
    CapturedImage image;
    const bool settled = captureSettledWindow(frame, &image, PaintTimeoutMs);
    if (image.empty() || (!settled && page != ProgressPage)) return false;
    if (!image.savePng(path.c_str())) return false;
    shots_.push_back(path);
    return true;
}

bool WizardWalker::walk(const std::string& setupPath, const WalkPlan& plan) {
    ChildProcess child;
    if (!child.start(setupPath, plan.arguments))
        return fail("cannot start " + setupPath);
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
        if (index == LanguagePage) chooseLanguage(page, plan.language);
        if (index == LicensePage && !ticked(page, IDC_LICENSE_AGREE))
            SendDlgItemMessageA(page, IDC_LICENSE_AGREE, BM_CLICK, 0, 0);
        if (index == DestinationPage && !plan.installDir.empty())
            SetDlgItemTextA(page, IDC_DESTINATION_DIR, plan.installDir.c_str());
        if (index == ConnectionPage && !IsWindowEnabled(next))
            SendDlgItemMessageA(page,
                                plan.connectionButton != 0
                                    ? plan.connectionButton
                                    : IDC_CONNECTION_LAN,
                                BM_CLICK, 0, 0);
        if (!saveScreenshot(frame, index))
            return fail(std::string("no screenshot of ") + PageNames[index]);
        if (index == SummaryPage && !plan.install) break;
        if (!IsWindowEnabled(next))
            return fail(std::string("Next is disabled on ") + PageNames[index]);
        // Next on the summary starts the installation, whose boxes may
        // come up before the press returns.
        if (index == SummaryPage) {
            if (plan.beforeInstall) plan.beforeInstall();
            postButtonPress(next);
        } else {
            pressButton(next);
        }
    }

    if (!plan.install) {
        postButtonPress(GetDlgItem(frame, IDC_FRAME_CANCEL));
        Box box;
        if (!child.answerMessageBox(PageTimeoutMs, &box.caption, &box.text,
                                    IDYES, frame))
            return fail("no quit question after Cancel");
        boxes_.push_back(box);
    } else {
        HWND progress = waitForPage(frame, page);
        if (progress == nullptr)
            return fail("the progress page did not come up");
        // At once, while the files are being written.
        // A wizard that ends by itself may be gone before it is taken.
        if (!saveScreenshot(frame, ProgressPage) &&
            !(plan.endsOnProgress && !IsWindow(frame)))
            return fail("no screenshot of the progress page");
        if (!waitAfterSummary(child, frame, progress, plan)) return false;
    }

    DWORD code = 1;
    if (!child.waitForExit(ExitTimeoutMs, &code))
        return fail("the setup did not end");
    if (code != 0) return fail("the setup ended with " + std::to_string(code));
    return true;
}

bool WizardWalker::waitAfterSummary(ChildProcess& child, HWND frame,
                                    HWND progress, const WalkPlan& plan) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (!child.running() || !IsWindow(frame)) {
            if (plan.endsOnProgress) return true;
            return fail("the setup ended on the progress page");
        }
        HWND page = visiblePage(frame);
        if (page != nullptr && page != progress) {
            if (plan.endsOnProgress)
                return fail("the finish page came up after all");
            return finish(child, frame, plan);
        }
        if (plan.duringProgress) {
            if (!plan.duringProgress(child, frame, progress))
                return fail("the test's progress step failed");
        } else {
            Box box;
            if (child.answerMessageBox(10, &box.caption, &box.text, IDOK,
                                       frame)) {
                boxes_.push_back(box);
                return fail("the installation showed \"" + box.caption +
                            "\": " + box.text);
            }
        }
        if (GetTickCount() - start > plan.installTimeoutMs)
            return fail("the installation did not end");
        Sleep(10);
    }
}

bool WizardWalker::finish(ChildProcess& child, HWND frame,
                          const WalkPlan& plan) {
    HWND page = visiblePage(frame);
    // The audio runtime's notice, when it comes, is answered first.
    Box box;
    if (child.answerMessageBox(NoticeTimeoutMs, &box.caption, &box.text, IDOK,
                               frame))
        boxes_.push_back(box);
    Sleep(50);
    if (!saveScreenshot(frame, FinishPage))
        return fail("no screenshot of the finish page");
    if (ticked(page, IDC_FINISH_RUN_PLAYER) != plan.runPlayer)
        SendDlgItemMessageA(page, IDC_FINISH_RUN_PLAYER, BM_CLICK, 0, 0);
    HWND finished = GetDlgItem(frame, IDC_FRAME_FINISHED);
    if (!IsWindowVisible(finished)) return fail("Finished is not on show");
    postButtonPress(finished);
    return true;
}
