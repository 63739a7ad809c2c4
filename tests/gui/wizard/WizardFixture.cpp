/*
 * Runs the real wizard frame inside the test process and works it with window messages, as a
 * user's mouse would. One in-memory package serves a whole suite through setup_, while SetUp gives
 * each test its own registry roots, scratch folders, shell and worker and gathers their addresses
 * in context_. A test calls createFrame before it looks up pages or buttons, then moves on with
 * click, pickLanguage or walkTo, which pump this thread's messages after each action. TearDown
 * ends the worker before anything the worker uses goes away.
 */
#include "tests/gui/wizard/WizardFixture.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "install/InstallWorker.h"
#include "lang/LanguageSelection.h"
#include "res/ResourceIds.h"
#include "ui/CommonControls.h"
#include "ui/FlatButton.h"
#include "install/SetupContext.h"
#include "setup/Startup.h"

namespace {

// Answers every lookup with the same name, whatever key is asked for, so the selection code runs
// without a real stored setting. The pointer is kept, not the text, so the string must outlive the
// reader.
class StoredLanguage : public PreferenceReader {
public:
    explicit StoredLanguage(const char* name) : name_(name) {}
    uint32_t readString(const char*, const char*, const char* defaultText,
                        char* buffer, uint32_t capacity, const char*) override {
        // An empty name acts as a setting that is not there: the caller gets its own default back.
        const char* text = *name_ != '\0' ? name_ : defaultText;
        buffer[0] = '\0';
        // strncat ends the text itself, so capacity - 1 leaves room for the NUL; capacity must be
        // at least 1. With capacity 4, "Dansk" becomes "Dan" and 3 is returned.
        std::strncat(buffer, text, capacity - 1);
        return uint32_t(std::strlen(buffer));
    }

private:
    const char* name_;
};

LPARAM pointParam(int x, int y) {
    return MAKELPARAM(x, y);
}

}  // namespace

bool TestSetup::make(const std::string& defaultsAttributes, bool withDate) {
    package.addWizardEntries(defaultsAttributes, withDate);
    // The options and the catalogue are both built on the archive, which exists only after a
    // successful open.
    if (!package.open()) return false;
    options.reset(new InstallOptions(*package.archive()));
    catalog.reset(
        new PackageLanguageCatalog(*package.archive(), discoveryBoxes));
    // A box recorded while the catalogue was built means discovery complained, which counts as a
    // failed setup.
    return discoveryBoxes.boxes.empty();
}

// Lends bare pointers: the context owns none of them, so this object must outlive each context it
// fills.
void TestSetup::putInto(SetupContext& context) {
    context.instance = GetModuleHandleA(nullptr);
    context.package = package.archive();
    context.options = options.get();
    context.catalog = catalog.get();
}

TestSetup* WizardTest::setup_ = nullptr;

void WizardTest::SetUpTestSuite() {
    // Kept for every test of the program: the pages' controls are its
    // windows.
    static CommonControls commonControls;
    // The static initialiser runs once per program, so a second suite on this fixture does not
    // register the window class again.
    static bool classes = registerFlatButtonClass(GetModuleHandleA(nullptr)) &&
                          commonControls.load();
    ASSERT_TRUE(classes);
    setup_ = new TestSetup;
    ASSERT_TRUE(setup_->make("wma=\"yes\""));
    std::vector<std::string> languages;
    // One name for each .lng entry that addWizardEntries packs; a lower count points to sample
    // files that were not found.
    ASSERT_EQ(setup_->catalog->languageNames(&languages), 3)
        << "the sample's language files (LYRENTA_SOURCE_DIR)";
}

void WizardTest::TearDownTestSuite() {
    delete setup_;
    setup_ = nullptr;
}

void WizardTest::SetUp() {
    shell_.reset(new FakeShell);
    // An installation writes below these roots and folders only.
    machine_.reset(new RedirectedRoot(HKEY_LOCAL_MACHINE, "wizard-machine"));
    // HKEY_CURRENT_USER is redirected after these two on purpose: every RedirectedRoot creates its
    // key below HKEY_CURRENT_USER, and these would otherwise land inside the user's test key.
    classes_.reset(new RedirectedRoot(HKEY_CLASSES_ROOT, "wizard-classes"));
    ASSERT_TRUE(machine_->ok() && classes_->ok());
    // The connection page reads the player's stored settings.
    user_.reset(new RedirectedRoot(HKEY_CURRENT_USER, "wizard-user"));
    ASSERT_TRUE(user_->ok());
    profile_.reset(new PlayerProfile);
    scratch_.reset(new ScratchDirectory("wizard-install"));
    // Creates its folders directly below the scratch path, so the scratch directory has to exist
    // first.
    folders_.reset(new ScratchInstallFolders(scratch_->path()));
    context_ = SetupContext();
    setup_->putInto(context_);
    context_.install.boxes = &shell_->messageBoxes();
    context_.install.folders = folders_.get();
    context_.shell = shell_.get();
    // No test restarts the computer: a restart a test does not look at is
    // refused.
    context_.restart = &restart_;
    context_.numbers = &numbers_;
    context_.profile = profile_.get();
    worker_.reset(new InstallWorkerThread);
    context_.worker = worker_.get();
    skipFinalPage = false;
    // choices_ has no initialiser. Zeroing it makes currentPage start at 0 and the page windows at
    // null; the defaults below must come after this.
    std::memset(static_cast<void*>(&choices_), 0, sizeof choices_);
    std::snprintf(choices_.installDir, sizeof choices_.installDir, "%s",
                  installDirectory().c_str());
    choices_.fileTypeMask = DefaultFileTypeMask;
    choices_.shortcutMask = DefaultShortcutMask;
    choices_.runPlayer = true;
    choices_.connection.WebProxyPort = DefaultProxyPort;
    // Only a default: a test may select another language, as long as it does so before
    // createFrame.
    startWithStoredLanguage("English");
}

std::string WizardTest::installDirectory() const {
    return scratch_->path() + "\\Lyrenta";
}

void WizardTest::TearDown() {
    // A run still going reads the record and posts to the page.
    pump(0);
    worker_->wait();
    frame_.reset();
    // A failed run kept for a Cancel is forgotten with this test's worker.
    context_.worker = nullptr;
    worker_.reset();
    // The message queue belongs to the thread, not to the test, so a quit message left here would
    // turn up in the next test's pump.
    takeQuitMessage();
    shell_.reset();
    profile_.reset();
    // The user's root goes back before the other two, because their destructors delete their keys
    // below the real HKEY_CURRENT_USER.
    user_.reset();
    folders_.reset();
    scratch_.reset();
    classes_.reset();
    machine_.reset();
    skipFinalPage = false;
}

void WizardTest::startWithStoredLanguage(const char* stored) {
    StoredLanguage reader(stored);
    selectStartupLanguage(*context_.catalog, "", reader);
}

HWND WizardTest::createFrame() {
    // reset builds the new frame before it deletes the old one, so a test that wants a second
    // frame drops the first one beforehand.
    frame_.reset(new WizardFrame(choices_, context_));
    HWND window = frame_->create(GetModuleHandleA(nullptr));
    pump(10);
    return window;
}

int WizardTest::pageOnShow() const {
    int shown = -1;
    for (int index = 0; index < WizardPageCount; ++index) {
        // IsWindowVisible also looks at the parents, so a page in a hidden frame does not count as
        // shown.
        if (!IsWindowVisible(page(index))) continue;
        if (shown != -1) return -2;  // two pages at once
        shown = index;
    }
    return shown;
}

bool WizardTest::click(int buttonId) {
    HWND target = button(buttonId);
    // Sent messages reach hidden and disabled windows too, so the check a real mouse would meet is
    // made here.
    if (!IsWindowVisible(target) || !IsWindowEnabled(target)) return false;
    SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(4, 4));
    SendMessageA(target, WM_LBUTTONUP, 0, pointParam(4, 4));
    pump(5);
    // True says that the press was delivered, not that it had an effect; walkTo compares
    // currentPage for that.
    return true;
}

bool WizardTest::pickLanguage(const char* name) {
    HWND list = pageItem(PageLanguage, IDC_LANGUAGE_LIST);
    LRESULT index =
        SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
    if (index == LB_ERR) return false;
    // Selecting by message raises no LBN_SELCHANGE, so the notification has to be sent by hand
    // afterwards.
    SendMessageA(list, LB_SETCURSEL, index, 0);
    // What the list box tells its dialog after a click on the entry.
    SendMessageA(page(PageLanguage), WM_COMMAND,
                 MAKEWPARAM(IDC_LANGUAGE_LIST, LBN_SELCHANGE), LPARAM(list));
    pump(5);
    return true;
}

// Each round must change currentPage or the walk gives up, which keeps the loop from running
// forever. It goes forward only: asking for page 2 while page 4 is current skips the loop and
// answers false.
bool WizardTest::walkTo(int index) {
    while (choices_.currentPage < index) {
        // The box is clicked only while clear, since a second click would take the tick away
        // again.
        if (choices_.currentPage == PageLicense &&
            IsDlgButtonChecked(page(PageLicense), IDC_LICENSE_AGREE) !=
                BST_CHECKED)
            SendMessageA(pageItem(PageLicense, IDC_LICENSE_AGREE), BM_CLICK, 0,
                         0);
        // No stored settings: the user must pick a connection type.
        if (choices_.currentPage == PageConnection &&
            !IsWindowEnabled(button(IDC_FRAME_NEXT)))
            SendMessageA(pageItem(PageConnection, IDC_CONNECTION_NONE),
                         BM_CLICK, 0, 0);
        const int before = choices_.currentPage;
        // The progress page moves on by itself once the worker succeeded.
        if (before == PageProgress) {
            if (!waitForInstallation() || choices_.currentPage == before)
                return false;
            continue;
        }
        if (!click(IDC_FRAME_NEXT) || choices_.currentPage == before)
            return false;
    }
    return choices_.currentPage == index;
}

bool WizardTest::waitForInstallation(DWORD timeoutMs) {
    // The worker's last act is the posted report, which the page answers
    // on this thread; the frame then moves on with a posted Next.
    const bool ended = pump(timeoutMs, [this] { return !worker_->running(); });
    // pump empties the queue before it tests the condition, so a report posted between the two is
    // still waiting at this point.
    pump(50);
    return ended;
}

// With a timeout of 0 it empties the queue once and returns. False means only that `done` was not
// met, so calls without a condition ignore it.
bool WizardTest::pump(DWORD timeoutMs, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quitCode_ = int(message.wParam);
                continue;
            }
            if (routeWizardDialogKey(&message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done && done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to
        // 0x00000010 gives 32.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        // Sleeps until a message arrives, but 5 ms at most, because a condition such as the
        // worker's end need not wake this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

bool WizardTest::takeQuitMessage() {
    pump(0);
    // quitCode_ is -1 while no quit has come. A quit with another code, say 1, answers false and
    // is forgotten as well.
    const bool quit = quitCode_ == 0;
    quitCode_ = -1;
    return quit;
}

std::string WizardTest::textOf(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::vector<char> text(size_t(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    // Copies up to the first NUL, so a length that was reported too large does no harm.
    return text.data();
}

std::vector<std::string> WizardTest::checkListRows(HWND list) {
    std::vector<std::string> rows;
    const int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        char text[256] = {};
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, row, LPARAM(&item));
        const UINT state = UINT(
            SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
        // The check box is a state image counted from 1: image 1 (0x1000) is clear, image 2
        // (0x2000) is ticked.
        const bool ticked =
            (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        rows.push_back(std::string(ticked ? "[x] " : "[ ] ") + text);
    }
    return rows;
}

void WizardTest::tickRow(HWND list, int row, bool ticked) {
    LVITEMA item = {};
    // Only the bits in the mask change, so the row's selection and focus stay as they are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    SendMessageA(list, LVM_SETITEMSTATE, row, LPARAM(&item));
}

void WizardTest::selectRow(HWND list, int row) {
    LVITEMA item = {};
    // Both bits are in the mask even when clearing: a state of 0 then removes them, for row -1
    // from the whole list.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Row -1 addresses every row.
    item.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}
