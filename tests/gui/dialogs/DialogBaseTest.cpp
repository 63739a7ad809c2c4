// DialogBase and WizardPage under Wine: a page made from a real template gets
// its messages as virtual calls, answers WM_PAGE_LEAVE through SendMessage,
// and owns its window without calling back into a half-destroyed object.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "res/ResourceIds.h"
#include "tests/gui/support/MessagePump.h"
#include "ui/DialogBase.h"
#include "ui/WizardMessages.h"
#include "ui/WizardPage.h"

namespace {

// Messages from WM_APP up are left to programs, so Windows itself sends nothing under this number.
constexpr UINT kCustomMessage = WM_APP + 50;

// Records what reaches each virtual handler. Per-object results are plain fields, while the
// results a test reads after the object is gone are static.
class RecordingPage : public WizardPage {
public:
    RecordingPage(InstallChoices& choices, const SetupContext& context)
        : WizardPage(choices, context) {}
    ~RecordingPage() override {
        ++destructorCalls;
        deleted = true;
    }

    int inits = 0;
    int activations = 0;
    int leaves = 0;
    bool allowLeave = true;
    std::vector<int> commandIds;
    std::vector<int> commandCodes;
    std::vector<UINT> notifyCodes;
    std::vector<UINT_PTR> timers;
    int customMessages = 0;
    bool destroyed = false;
    static int destructorCalls;
    // Set by the destructor: a handler called after it is a fault.
    static bool deleted;
    static int callsAfterDelete;

protected:
    bool onInit() override {
        ++inits;
        return true;
    }
    // Returning true reports the command as handled; id and code go into parallel vectors, so
    // equal indexes belong to one command.
    bool onCommand(int id, int code, HWND control) override {
        note();
        commandIds.push_back(id);
        commandCodes.push_back(code);
        return true;
    }
    bool onNotify(const NMHDR& header) override {
        note();
        notifyCodes.push_back(header.code);
        return true;
    }
    // A SetTimer timer repeats until killed. Killing it on the first tick keeps a 1 ms timer from
    // adding more entries while the test is still pumping.
    bool onTimer(UINT_PTR timerId) override {
        note();
        KillTimer(window(), timerId);
        timers.push_back(timerId);
        return true;
    }
    void onActivate() override {
        note();
        ++activations;
    }
    bool onLeave() override {
        note();
        ++leaves;
        return allowLeave;
    }
    // Sees messages without a handler of their own. FALSE leaves the message to the default
    // handling, so WM_DESTROY is noted here but not swallowed.
    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        note();
        if (message == WM_DESTROY) destroyed = true;
        if (message == kCustomMessage) {
            ++customMessages;
            // A stale message result that WM_PAGE_LEAVE must not pass on.
            setMessageResult(12345);
            return TRUE;
        }
        return FALSE;
    }

private:
    static void note() {
        if (deleted) ++callsAfterDelete;
    }
};
int RecordingPage::destructorCalls = 0;
bool RecordingPage::deleted = false;
int RecordingPage::callsAfterDelete = 0;

class DialogBaseTest : public ::testing::Test {
protected:
    // The statics outlive each test: the previous TearDown leaves `deleted` true, and without this
    // reset every noted call on the new page would count as a call after deletion.
    void SetUp() override {
        RecordingPage::destructorCalls = 0;
        RecordingPage::deleted = false;
        RecordingPage::callsAfterDelete = 0;
        host_ = CreateWindowExA(0, "Static", "host", WS_POPUP, 0, 0, 640, 420,
                                nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
        ASSERT_NE(host_, nullptr);
        page_ = new RecordingPage(choices_, context_);
        ASSERT_NE(page_->create(GetModuleHandleA(nullptr), IDD_LICENSE, host_),
                  nullptr);
    }
    // The page goes first, while its parent still exists. Both steps allow for tests that did the
    // work already: `page_` may be null, and the host may have been destroyed.
    void TearDown() override {
        delete page_;
        if (IsWindow(host_)) DestroyWindow(host_);
    }

    HWND host_ = nullptr;
    // The page is constructed with references to these two, so they are members that last until
    // after TearDown has deleted it.
    InstallChoices choices_ = {};
    SetupContext context_;
    RecordingPage* page_ = nullptr;
};

TEST_F(DialogBaseTest, CreationStoresTheObjectBeforeInit) {
    EXPECT_EQ(page_->inits, 1);
    ASSERT_NE(page_->window(), nullptr);
    EXPECT_EQ(GetParent(page_->window()), host_);
    EXPECT_EQ(DialogBase::fromWindow(page_->window()), page_);
}

// The custom message plants 12345 before each question, so an answer that was never set would show
// up as 12345 instead of 1 or 0. Going true, false, true also exposes an answer left over from the
// round before.
TEST_F(DialogBaseTest, LeaveAnswerIsTheMessageResult) {
    for (bool allow : {true, false, true}) {
        SCOPED_TRACE(allow);
        page_->allowLeave = allow;
        SendMessageA(page_->window(), kCustomMessage, 0, 0);
        EXPECT_EQ(SendMessageA(page_->window(), WM_PAGE_LEAVE, 0, 0),
                  allow ? TRUE : FALSE);
    }
    EXPECT_EQ(page_->leaves, 3);
    EXPECT_EQ(page_->customMessages, 3);
}

TEST_F(DialogBaseTest, ActivationReachesOnActivate) {
    SendMessageA(page_->window(), WM_PAGE_ACTIVATE, 0, 0);
    SendMessageA(page_->window(), WM_PAGE_ACTIVATE, 0, 0);
    EXPECT_EQ(page_->activations, 2);
}

TEST_F(DialogBaseTest, ControlNotificationsReachTheirHandlers) {
    HWND agree = GetDlgItem(page_->window(), IDC_LICENSE_AGREE);
    ASSERT_NE(agree, nullptr);
    SendMessageA(agree, BM_CLICK, 0, 0);
    ASSERT_EQ(page_->commandIds.size(), 1u);
    EXPECT_EQ(page_->commandIds[0], IDC_LICENSE_AGREE);
    EXPECT_EQ(page_->commandCodes[0], BN_CLICKED);

    // SendMessage returns only after the handler has run, so the header can live on the stack.
    NMHDR header = {agree, IDC_LICENSE_AGREE, static_cast<UINT>(NM_CLICK)};
    SendMessageA(page_->window(), WM_NOTIFY, IDC_LICENSE_AGREE,
                 reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(page_->notifyCodes.size(), 1u);
    EXPECT_EQ(page_->notifyCodes[0], static_cast<UINT>(NM_CLICK));

    // Unlike the sent messages above, WM_TIMER arrives only through the message queue, so the test
    // has to pump for it.
    SetTimer(page_->window(), 7, 1, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !page_->timers.empty(); }, 2000));
    EXPECT_EQ(page_->timers, std::vector<UINT_PTR>{7});
}

// The handle is copied first because the page cannot be asked for it afterwards. Clearing `page_`
// keeps TearDown from deleting it twice.
TEST_F(DialogBaseTest, DeletingTheObjectDestroysItsWindowQuietly) {
    HWND window = page_->window();
    delete page_;
    page_ = nullptr;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(RecordingPage::destructorCalls, 1);
    EXPECT_EQ(RecordingPage::callsAfterDelete, 0);
}

// Destroying a parent destroys its children, so here the window dies before the object. The object
// stays alive, must drop its handle, and is deleted by TearDown without a window.
TEST_F(DialogBaseTest, WindowDestroyedWithItsParentDetachesTheObject) {
    HWND window = page_->window();
    DestroyWindow(host_);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(page_->destroyed);
    EXPECT_EQ(page_->window(), nullptr);
}

}  // namespace
