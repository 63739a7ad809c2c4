#include "tests/e2e/walk/WizardWalker.h"

#include <cctype>
#include <functional>
#include <vector>

#include "core/Handles.h"
#include "install/InstallWorker.h"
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

// A control found on one page alone, by which a picture's page is known.
const int PageMarks[] = {
    IDC_LANGUAGE_LIST,         IDC_WELCOME_PART2,   IDC_LICENSE_PART1,
    IDC_DESTINATION_DIR_GROUP, IDC_FILETYPES_INTRO, IDC_CONNECTION_GROUP,
    IDC_SUMMARY_INTRO,         IDC_PROGRESS_INTRO,  IDC_FINISH_TEXT,
};

static_assert(sizeof PageMarks / sizeof PageMarks[0] ==
                  sizeof PageNames / sizeof PageNames[0],
              "one mark per page");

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

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A static that shows only its text, and has none, shows nothing at all.
bool showsNothing(HWND control) {
    if (className(control) != "Static") return false;
    const LONG kind = GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK;
    return (kind == SS_LEFT || kind == SS_RIGHT || kind == SS_CENTER ||
            kind == SS_LEFTNOWORDWRAP) &&
           windowText(control).empty();
}

struct ShownControls {
    std::vector<HWND> windows;
};

BOOL CALLBACK collectShown(HWND child, LPARAM param) {
    if (IsWindowVisible(child) && className(child) != "#32770" &&
        !showsNothing(child))
        reinterpret_cast<ShownControls*>(param)->windows.push_back(child);
    return TRUE;
}

// The controls on show: the page's and the frame's own (its buttons and
// the separator), each of which must appear in the picture.
std::vector<HWND> shownControls(HWND frame, HWND page) {
    ShownControls shown;
    if (page != nullptr) EnumChildWindows(page, collectShown, LPARAM(&shown));
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (child != page && className(child) != "#32770")
            collectShown(child, LPARAM(&shown));
    return shown.windows;
}

// The letter a control's text marks with "&" ("&&" is an ampersand), as
// the key to press with Alt; 0 when there is none.
WORD mnemonicKey(HWND control) {
    const std::string text = windowText(control);
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&') continue;
        if (text[at + 1] == '&') {
            ++at;
            continue;
        }
        const int letter =
            std::toupper(static_cast<unsigned char>(text[at + 1]));
        if ((letter >= 'A' && letter <= 'Z') ||
            (letter >= '0' && letter <= '9'))
            return WORD(letter);
        return 0;
    }
    return 0;
}

// Types text key by key, as the keyboard layout in effect makes each
// character (Shift held where it needs it).
bool typeText(const std::string& text) {
    for (char c : text) {
        const SHORT key = VkKeyScanA(c);
        if (key == -1 || (HIBYTE(key) & ~1) != 0) return false;
        pressKey(LOBYTE(key), (HIBYTE(key) & 1) != 0 ? VK_SHIFT : 0);
    }
    return true;
}

// The text of an edit box of another process: GetWindowText reads only a
// window's title there, an edit's own text comes by WM_GETTEXT.
std::string editText(HWND edit) {
    char text[MAX_PATH * 2] = {};
    SendMessageA(edit, WM_GETTEXT, sizeof text, LPARAM(text));
    return text;
}

bool waitFor(const std::function<bool()>& done,
             DWORD timeoutMs = PageTimeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

}  // namespace

std::string missingControl(HWND frame, HWND page, const CapturedImage& image) {
    RECT origin;
    GetWindowRect(frame, &origin);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (HWND control : shownControls(frame, page)) {
        RECT place;
        GetWindowRect(control, &place);
        OffsetRect(&place, -origin.left, -origin.top);
        const std::string name = className(control) + " " +
                                 std::to_string(GetDlgCtrlID(control)) + " \"" +
                                 windowText(control) + "\"";
        if (place.left < 0 || place.top < 0 || place.right > image.width() ||
            place.bottom > image.height())
            return name + " lies outside the window";
        bool painted = false;
        for (int y = place.top; y < place.bottom && !painted; ++y)
            for (int x = place.left; x < place.right && !painted; ++x)
                painted = image.pixel(x, y) != face;
        if (!painted) return name + " is not painted";
    }
    return std::string();
}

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
    // after Next can show a page without some of its controls. Captures are
    // taken until two agree and every control on show is in the picture.
    const DWORD start = GetTickCount();
    CapturedImage image;
    std::string missing;
    for (;;) {
        const bool settled =
            captureSettledWindow(frame, &image, PaintTimeoutMs);
        if (image.empty())
            return fail("no picture of " + std::string(PageNames[page]));
        // A page that moved on meanwhile would give its picture the name
        // of the one before (the progress page's of the finish page).
        HWND shown = visiblePage(frame);
        if (shown == nullptr || GetDlgItem(shown, PageMarks[page]) == nullptr)
            return fail("the picture of " + std::string(PageNames[page]) +
                        " shows another page");
        missing = missingControl(frame, shown, image);
        if (settled && missing.empty()) break;
        if (GetTickCount() - start > PaintTimeoutMs) {
            // The last picture is kept for a look at what was on show.
            const std::string kept =
                directory_ + "\\wizard-" + PageNames[page] + "-unsettled.png";
            image.savePng(kept.c_str());
            return fail(
                std::string("the picture of ") + PageNames[page] +
                (missing.empty() ? " never settled" : " lacks " + missing) +
                " (" + kept + ")");
        }
    }
    if (!image.savePng(path.c_str())) return fail("cannot write " + path);
    shots_.push_back(path);
    return true;
}

bool WizardWalker::pressMnemonic(HWND frame, HWND control) {
    const WORD key = mnemonicKey(control);
    if (key == 0)
        return fail("no underlined letter in \"" + windowText(control) + "\"");
    if (!bringToFront(frame))
        return fail("the wizard cannot be brought to the front");
    pressKey(key, VK_MENU);
    return true;
}

bool WizardWalker::pickLanguageByKeyboard(HWND frame, HWND page,
                                          const std::string& language) {
    HWND list = GetDlgItem(page, IDC_LANGUAGE_LIST);
    const LRESULT wanted = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                        LPARAM(language.c_str()));
    if (wanted == LB_ERR)
        return fail("no " + language + " in the language list");
    if (!bringToFront(frame))
        return fail("the wizard cannot be brought to the front");
    // The list has the focus: its first letter moves the selection through
    // the entries that start with it.
    const WORD key =
        WORD(std::toupper(static_cast<unsigned char>(language[0])));
    for (int tries = 0; tries < 10; ++tries) {
        if (SendMessageA(list, LB_GETCURSEL, 0, 0) == wanted) return true;
        pressKey(key);
        waitFor(
            [&] { return SendMessageA(list, LB_GETCURSEL, 0, 0) == wanted; },
            200);
    }
    return SendMessageA(list, LB_GETCURSEL, 0, 0) == wanted ||
           fail(language + " cannot be picked with its first letter");
}

bool WizardWalker::typeDestination(HWND frame, HWND page,
                                   const std::string& folder) {
    HWND edit = GetDlgItem(page, IDC_DESTINATION_DIR);
    if (!bringToFront(frame))
        return fail("the wizard cannot be brought to the front");
    // The box has the focus: its whole text is replaced by what is typed.
    pressKey(VK_HOME);
    pressKey(VK_END, VK_SHIFT);
    pressKey(VK_DELETE);
    if (!typeText(folder)) return fail("\"" + folder + "\" cannot be typed");
    return waitFor([&] { return editText(edit) == folder; }) ||
           fail("the destination reads \"" + editText(edit) + "\"");
}

bool WizardWalker::setTicked(HWND frame, HWND page, int id, bool wanted,
                             const WalkPlan& plan) {
    if (ticked(page, id) == wanted) return true;
    if (!plan.keyboard) {
        SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
    } else if (!pressMnemonic(frame, GetDlgItem(page, id))) {
        return false;
    }
    return waitFor([&] { return ticked(page, id) == wanted; }) ||
           fail("box " + std::to_string(id) + " does not change");
}

bool WizardWalker::walk(const std::string& setupPath, const WalkPlan& plan) {
    ChildProcess child;
    if (!child.start(setupPath, plan.arguments))
        return fail("cannot start " + setupPath);
    HWND frame = child.waitForDialog(StartTimeoutMs);
    if (frame == nullptr || GetDlgItem(frame, IDC_FRAME_NEXT) == nullptr)
        return fail("the wizard did not appear");
    HWND next = GetDlgItem(frame, IDC_FRAME_NEXT);

    // Set however the walk ends, so that a held worker never waits long.
    struct Hold {
        KernelHandle event;
        ~Hold() {
            if (event) SetEvent(event.get());
        }
    } hold;
    HWND page = nullptr;
    for (int index = 0; index <= SummaryPage; ++index) {
        page = waitForPage(frame, page);
        if (page == nullptr)
            return fail(std::string("page ") + PageNames[index] +
                        " did not come up");
        if (index == LanguagePage) {
            if (!plan.keyboard)
                chooseLanguage(page, plan.language);
            else if (!pickLanguageByKeyboard(frame, page, plan.language))
                return false;
        }
        if (index == LicensePage &&
            !setTicked(frame, page, IDC_LICENSE_AGREE, true, plan))
            return false;
        if (index == DestinationPage && !plan.installDir.empty()) {
            if (!plan.keyboard)
                SetDlgItemTextA(page, IDC_DESTINATION_DIR,
                                plan.installDir.c_str());
            else if (!typeDestination(frame, page, plan.installDir))
                return false;
        }
        if (index == ConnectionPage && !IsWindowEnabled(next)) {
            const int choice = plan.connectionButton != 0
                                   ? plan.connectionButton
                                   : IDC_CONNECTION_LAN;
            if (!plan.keyboard)
                SendDlgItemMessageA(page, choice, BM_CLICK, 0, 0);
            else if (!pressMnemonic(frame, GetDlgItem(page, choice)) ||
                     !waitFor([&] { return IsWindowEnabled(next) != FALSE; }))
                return fail("the connection cannot be chosen");
        }
        if (!saveScreenshot(frame, index)) return false;
        if (index == SummaryPage && !plan.install) break;
        if (!IsWindowEnabled(next))
            return fail(std::string("Next is disabled on ") + PageNames[index]);
        // The installation waits on the progress page until its picture
        // is taken.
        if (index == SummaryPage && !directory_.empty()) {
            const std::string name =
                InstallHoldEventPrefix + std::to_string(child.processId());
            hold.event.reset(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
        }
        if (index == SummaryPage && plan.beforeInstall) plan.beforeInstall();
        if (plan.keyboard) {
            if (!bringToFront(frame))
                return fail("the wizard cannot be brought to the front");
            pressKey(VK_RETURN);
        } else if (index == SummaryPage) {
            // Next on the summary starts the installation, whose boxes may
            // come up before the press returns.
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
        // Held: nothing is written until the picture is taken.
        const bool pictured = saveScreenshot(frame, ProgressPage);
        if (hold.event) SetEvent(hold.event.get());
        if (!pictured) return false;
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
                               frame, plan.keyboard))
        boxes_.push_back(box);
    if (!saveScreenshot(frame, FinishPage)) return false;
    if (!setTicked(frame, page, IDC_FINISH_RUN_PLAYER, plan.runPlayer, plan))
        return false;
    HWND finished = GetDlgItem(frame, IDC_FRAME_FINISHED);
    if (!IsWindowVisible(finished)) return fail("Finished is not on show");
    if (!plan.keyboard) {
        postButtonPress(finished);
    } else {
        if (!bringToFront(frame))
            return fail("the wizard cannot be brought to the front");
        pressKey(VK_RETURN);
    }
    return true;
}
