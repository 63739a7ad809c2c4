#include "ui/WizardFrame.h"

#include <new>
#include <string>

#include "core/DebugTrace.h"
#include "core/DeleteTree.h"
#include "core/MessageBoxes.h"
#include "core/PathJoin.h"
#include "core/TemplateFormat.h"
#include "core/Shell.h"
#include "install/FinishingActions.h"
#include "install/FinishingNames.h"
#include "install/HelpCopy.h"
#include "install/InstallWorker.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "res/ResourceIds.h"
#include "ui/ConnectionPage.h"
#include "ui/DestinationPage.h"
#include "ui/FileTypesPage.h"
#include "ui/FinishPage.h"
#include "ui/LanguagePage.h"
#include "ui/LicensePage.h"
#include "ui/ProgressPage.h"
#include "ui/SummaryPage.h"
#include "ui/WelcomePage.h"
#include "ui/WizardMessages.h"
#include "ui/WizardNames.h"

HWND frameWindow = nullptr;
bool skipFinalPage = false;

namespace {

// The pages' dialog templates by page index.
constexpr int PageDialogs[WizardPageCount] = {
    IDD_LANGUAGE,   IDD_WELCOME, IDD_LICENSE,  IDD_DESTINATION, IDD_FILETYPES,
    IDD_CONNECTION, IDD_SUMMARY, IDD_PROGRESS, IDD_FINISH,
};

constexpr int NavigationButtons[] = {
    IDC_FRAME_CANCEL, IDC_FRAME_HELP,     IDC_FRAME_PREVIOUS,
    IDC_FRAME_NEXT,   IDC_FRAME_FINISHED,
};

// The etched line is two pixels high (its shadow and its light).
constexpr int SeparatorHeight = 2;

// Every page is a view over the one record and reads the setup context;
// both are handed in here and outlive the page.
WizardPage* newPage(int index, InstallChoices& choices,
                    const SetupContext& context) {
    switch (index) {
    case PageLanguage: return new (std::nothrow) LanguagePage(choices, context);
    case PageWelcome: return new (std::nothrow) WelcomePage(choices, context);
    case PageLicense: return new (std::nothrow) LicensePage(choices, context);
    case PageDestination:
        return new (std::nothrow) DestinationPage(choices, context);
    case PageFileTypes:
        return new (std::nothrow) FileTypesPage(choices, context);
    case PageConnection:
        return new (std::nothrow) ConnectionPage(choices, context);
    case PageSummary: return new (std::nothrow) SummaryPage(choices, context);
    case PageProgress: return new (std::nothrow) ProgressPage(choices, context);
    case PageFinish: return new (std::nothrow) FinishPage(choices, context);
    default: return nullptr;  // no such page: the frame is not made
    }
}

// Windows shows focus rectangles once Tab or an arrow key is used, and the
// mnemonics' underlines once Alt is pressed; said here as well, so that the
// frame's own buttons follow whichever dialog manager runs the keys.
void showKeyboardCues(HWND frame, const MSG& message) {
    WPARAM cues = 0;
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_TAB ||
         (message.wParam >= VK_LEFT && message.wParam <= VK_DOWN)))
        cues = UISF_HIDEFOCUS;
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_MENU)
        cues = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    if (cues != 0)
        SendMessageA(frame, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, cues), 0);
}

// A multi-line edit (the licence, the summary) keeps Enter and Esc for
// itself inside a dialog; read-only, it has no use for them: they act on
// the wizard as anywhere else.
bool isReadOnlyEdit(HWND window) {
    char name[8] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Edit") == 0 &&
           (GetWindowLongA(window, GWL_STYLE) & ES_READONLY) != 0;
}

// What the dialog manager does with Enter: the default button's command,
// when the frame names one and it is enabled.
void pressDefaultButton(HWND frame) {
    const LRESULT answer = SendMessageA(frame, DM_GETDEFID, 0, 0);
    if (HIWORD(answer) != DC_HASDEFID) return;
    HWND button = GetDlgItem(frame, LOWORD(answer));
    if (button == nullptr || !IsWindowEnabled(button)) return;
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(LOWORD(answer), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

}  // namespace

bool routeWizardDialogKey(MSG* message) {
    HWND frame = frameWindow;
    if (frame == nullptr || !IsWindow(frame)) return false;
    if (message->hwnd != frame && !IsChild(frame, message->hwnd)) return false;
    showKeyboardCues(frame, *message);
    if (message->message == WM_KEYDOWN && isReadOnlyEdit(message->hwnd)) {
        if (message->wParam == VK_ESCAPE) {
            SendMessageA(frame, WM_COMMAND, IDCANCEL, 0);
            return true;
        }
        if (message->wParam == VK_RETURN) {
            pressDefaultButton(frame);
            return true;
        }
    }
    // The pages are child dialogs of the frame (DS_CONTROL): the frame's
    // dialog manager walks into the page on show and skips the hidden ones.
    return IsDialogMessageA(frame, message) != FALSE;
}

WizardFrame::WizardFrame(InstallChoices& choices, const SetupContext& context)
    : choices_(choices), context_(context) {}

WizardFrame::~WizardFrame() = default;

HWND WizardFrame::create(HINSTANCE instance) {
    instance_ = instance;
    HWND frame = DialogBase::create(instance, IDD_FRAME, nullptr);
    if (frame != nullptr && !pagesCreated_) {
        // Without all its pages the wizard cannot be walked. Nothing was
        // shown yet, and no quit message may follow: start-up still has a
        // message box to show.
        DestroyWindow(frame);
        return nullptr;
    }
    return frame;
}

int WizardFrame::lastPage() {
    return skipFinalPage ? PageProgress : PageFinish;
}

void WizardFrame::setTexts(HWND frame, const LanguageCatalog* catalog) {
    SetDlgItemTextA(frame, IDC_FRAME_NEXT, catalogText(catalog, KeyMainNext));
    SetDlgItemTextA(frame, IDC_FRAME_PREVIOUS,
                    catalogText(catalog, KeyMainPrev));
    SetDlgItemTextA(frame, IDC_FRAME_HELP, catalogText(catalog, KeyMainHelp));
    SetDlgItemTextA(frame, IDC_FRAME_CANCEL,
                    catalogText(catalog, KeyMainClose));
    SetDlgItemTextA(frame, IDC_FRAME_FINISHED,
                    catalogText(catalog, KeyMainFinished));
    SetWindowTextA(frame, catalogText(catalog, KeyTitle));
}

bool WizardFrame::onInit() {
    frameWindow = window();
    setProgramIcon();
    placeSeparator();
    colourButtons();
    setTexts(window(), context_.catalog);
    if (!createPages()) return true;
    // Nothing of a damaged package is shown: the frame goes as one whose
    // pages cannot be made.
    if (context_.packageCheck != nullptr && !context_.packageCheck->whole())
        return true;
    pagesCreated_ = true;

    EnableWindow(item(IDC_FRAME_PREVIOUS), FALSE);
    // Focus rectangles and underlined mnemonics stay hidden until the
    // keyboard is used, as Windows shows them; the mouse sees no change.
    SendMessageA(window(), WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    showPage(PageLanguage);
    ShowWindow(window(), SW_SHOW);

    helpDirectory_.clear();
    return true;
}

bool WizardFrame::createPages() {
    for (int index = 0; index < WizardPageCount; ++index) {
        pages_[index].reset(newPage(index, choices_, context_));
        if (pages_[index])
            choices_.pageWindows[index] =
                pages_[index]->create(instance_, PageDialogs[index], window());
        if (!pages_[index] || choices_.pageWindows[index] == nullptr) {
            const DWORD error = GetLastError();
            std::string fault = "page ";
            appendDecimal(&fault, uint64_t(index));
            fault += " (dialog ";
            appendDecimal(&fault, uint64_t(PageDialogs[index]));
            if (!pages_[index]) {
                fault += "): out of memory";
            } else {
                fault += ") cannot be created (error ";
                appendDecimal(&fault, error);
                fault += ")";
            }
            debugTrace(context_.install.trace, fault);
            return false;
        }
    }
    // Tab follows the order of the frame's children: the pages go before
    // the buttons, so that Tab moves through the page and then to the
    // buttons. Each page is put on top in reverse, leaving page 0 first.
    for (int index = WizardPageCount - 1; index >= 0; --index)
        SetWindowPos(pageWindow(index), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

// The title bar and the task bar show the setup's own icon, not the
// system's default window icon.
void WizardFrame::setProgramIcon() {
    HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_PROGRAM));
    if (icon == nullptr) return;
    SendMessageA(window(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(icon));
    SendMessageA(window(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(icon));
}

void WizardFrame::placeSeparator() {
    RECT client;
    GetClientRect(window(), &client);
    // The template places the line in dialog units between the pages and
    // the buttons, which scale with the font and the DPI; only its length
    // and thickness are the frame's.
    HWND separator = item(IDC_FRAME_SEPARATOR);
    RECT line;
    GetWindowRect(separator, &line);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&line), 2);
    MoveWindow(separator, 0, line.top, client.right, SeparatorHeight, TRUE);
    InvalidateRect(separator, nullptr, TRUE);
}

void WizardFrame::colourButtons() {
    for (int id : NavigationButtons) {
        HWND button = item(id);
        SendMessageA(button, WM_FLAT_FACE, 0, GetSysColor(COLOR_BTNFACE));
        SendMessageA(button, WM_FLAT_BORDER, 0, GetSysColor(COLOR_BTNSHADOW));
        SendMessageA(button, WM_FLAT_TEXT, 0, GetSysColor(COLOR_3DDKSHADOW));
    }
}

bool WizardFrame::onCommand(int id, int code, HWND control) {
    switch (id) {
    case IDCANCEL:
        // Esc, from the dialog manager: Cancel when the user could press it.
        if (usable(IDC_FRAME_CANCEL)) cancel();
        return true;
    case IDC_FRAME_NEXT: next(); return true;
    case IDC_FRAME_PREVIOUS: previous(); return true;
    case IDC_FRAME_CANCEL: cancel(); return true;
    case IDC_FRAME_FINISHED: finish(); return true;
    case IDC_FRAME_HELP: help(); return true;
    default: return false;
    }
}

INT_PTR WizardFrame::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WIZARD_NEXT:
        // Ending on the progress page, the close request is queued first:
        // `finished` is set, so it queues Finished behind this Next, which
        // runs the end-of-install actions.
        if (skipFinalPage && choices_.currentPage == PageProgress)
            PostMessageA(window(), WM_CLOSE, 0, 0);
        PostMessageA(window(), WM_COMMAND, IDC_FRAME_NEXT, 0);
        return TRUE;
    case WM_WIZARD_ENABLE: enableNavigation(wParam, lParam != 0); return TRUE;
    case DM_GETDEFID: {
        // Enter presses the page's default action: Next, or Finished on the
        // last page; none while the button is hidden. The dialog manager
        // checks that it is enabled.
        const int id = IsWindowVisible(item(IDC_FRAME_FINISHED))
                           ? IDC_FRAME_FINISHED
                           : IDC_FRAME_NEXT;
        setMessageResult(IsWindowVisible(item(id)) ? MAKELONG(id, DC_HASDEFID)
                                                   : 0);
        return TRUE;
    }
    case WM_CLOSE:
        // While the worker runs, closing is Cancel: the quit question, and
        // Yes stops the run, which undoes itself; the frame ends when it
        // reports. Meanwhile the frame goes on painting and answering it.
        if (context_.worker->running()) {
            if (!endWhenRunEnds_) cancel();
            return TRUE;
        }
        PostMessageA(window(), WM_COMMAND,
                     choices_.finished ? IDC_FRAME_FINISHED : IDC_FRAME_CANCEL,
                     0);
        return TRUE;
    case WM_WIZARD_RUN_ENDED:
        if (!endWhenRunEnds_) return TRUE;
        // The run may have failed before it saw the stop: then it is kept,
        // and undone here.
        context_.worker->rollBackFailedRun();
        DestroyWindow(window());
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE || helpDirectory_.empty())
            return FALSE;
        // Back from the browser: the help copy has been read. A copy still
        // in use is forgotten and left behind.
        deleteTree(helpDirectory_.c_str(), true);
        helpDirectory_.clear();
        return TRUE;
    case WM_DESTROY:
        if (pagesCreated_) PostQuitMessage(0);
        return TRUE;
    default: return FALSE;
    }
}

void WizardFrame::showPage(int index) {
    choices_.currentPage = index;
    SendMessageA(pageWindow(index), WM_PAGE_ACTIVATE, 0, 0);
    ShowWindow(pageWindow(index), SW_SHOW);
    focusPage(index);
}

// The keyboard starts on the page's first control that takes the focus, or
// on the page's default button when it has none: hiding the page before
// left the focus on the frame, where no key would do anything useful.
void WizardFrame::focusPage(int index) {
    if (GetActiveWindow() != window()) return;
    HWND page = pageWindow(index);
    HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    const bool takesFocus =
        first != nullptr && IsChild(page, first) && IsWindowVisible(first) &&
        IsWindowEnabled(first) &&
        (GetWindowLongA(first, GWL_STYLE) & WS_TABSTOP) != 0;
    if (!takesFocus) {
        first = nullptr;
        for (int id : {IDC_FRAME_FINISHED, IDC_FRAME_NEXT, IDC_FRAME_CANCEL})
            if (first == nullptr && usable(id)) first = item(id);
    }
    if (first == nullptr) return;
    SendMessageA(window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first),
                 TRUE);
    // The dialog manager selects an edit's whole text, which scrolls a
    // read-only one (the licence, the summary) to its end: they are read
    // from the top.
    if (isReadOnlyEdit(first)) {
        SendMessageA(first, EM_SETSEL, 0, 0);
        SendMessageA(first, EM_SCROLLCARET, 0, 0);
    }
}

bool WizardFrame::usable(int id) const {
    HWND button = item(id);
    return IsWindowVisible(button) && IsWindowEnabled(button);
}

void WizardFrame::next() {
    HWND previousButton = item(IDC_FRAME_PREVIOUS);
    if (!IsWindowEnabled(previousButton)) EnableWindow(previousButton, TRUE);
    const int old = choices_.currentPage;
    if (old < lastPage()) {
        if (!SendMessageA(pageWindow(old), WM_PAGE_LEAVE, 0, 0)) return;
        ShowWindow(pageWindow(old), SW_HIDE);
        showPage(old + 1);
    }
    if (choices_.currentPage != lastPage()) return;
    choices_.finished = true;
    showButton(IDC_FRAME_CANCEL, false);
    showButton(IDC_FRAME_PREVIOUS, false);
    showButton(IDC_FRAME_NEXT, false);
    if (!skipFinalPage) showButton(IDC_FRAME_FINISHED, true);
    // The buttons just hidden may have had the focus.
    focusPage(choices_.currentPage);
    if (old == lastPage()) runEndOfInstallActions(context_, choices_);
}

void WizardFrame::previous() {
    const int current = choices_.currentPage;
    if (current > 0) {
        // Going back never asks the page: its answer is not looked at.
        SendMessageA(pageWindow(current), WM_PAGE_LEAVE, 0, 0);
        ShowWindow(pageWindow(current), SW_HIDE);
        showPage(current - 1);
    }
    HWND previousButton = item(IDC_FRAME_PREVIOUS);
    if (choices_.currentPage == 0 && IsWindowEnabled(previousButton))
        EnableWindow(previousButton, FALSE);
}

void WizardFrame::cancel() {
    int answer = context_.install.boxes->show(
        window(), catalogText(context_.catalog, KeyQuitQuery),
        catalogText(context_.catalog, KeyQuitQueryTitle),
        MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
    if (answer != IDYES) return;
    // Quitting undoes the installation: a run going stops before its next
    // item and undoes itself (the frame ends on its report); a failed run
    // still on show is undone here.
    if (context_.worker->running()) {
        endWhenRunEnds_ = true;
        context_.worker->requestStop();
        return;
    }
    context_.worker->rollBackFailedRun();
    DestroyWindow(window());
}

void WizardFrame::finish() {
    runFinishedActions(window(), context_, choices_);
    DestroyWindow(window());
}

void WizardFrame::help() {
    // Only an address the catalogue really has counts: the key itself comes
    // back when neither language defines one.
    const LanguageCatalog* catalog = context_.catalog;
    const char* address =
        catalog != nullptr ? catalog->lookup(KeyUrlHelp, true) : nullptr;
    if (address != nullptr && address != KeyUrlHelp && *address != '\0') {
        context_.shell->execute(window(), ShellVerbOpen, address, nullptr,
                                nullptr, SW_SHOWDEFAULT);
        return;
    }
    std::string directory = makeHelpCopy(context_);
    if (directory.empty()) return;
    const std::string page = joinPath(directory, HelpPageFile);
    context_.shell->execute(window(), ShellVerbOpen, page.c_str(), nullptr,
                            nullptr, SW_SHOWDEFAULT);
    helpDirectory_ = directory;
}

void WizardFrame::enableNavigation(WPARAM which, bool enable) {
    if (which == WizardEnableCancelOnly) {
        EnableWindow(item(IDC_FRAME_CANCEL), enable ? TRUE : FALSE);
        return;
    }
    EnableWindow(item(IDC_FRAME_NEXT), enable ? TRUE : FALSE);
    if (which != WizardEnableAll) return;
    EnableWindow(item(IDC_FRAME_PREVIOUS), enable ? TRUE : FALSE);
    EnableWindow(item(IDC_FRAME_CANCEL), enable ? TRUE : FALSE);
}

void WizardFrame::showButton(int id, bool show) {
    ShowWindow(item(id), show ? SW_SHOW : SW_HIDE);
}
