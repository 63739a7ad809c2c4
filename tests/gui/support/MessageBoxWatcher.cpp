/*
 * Finds, records and answers this process's message boxes from a polling thread. A pass first
 * lists the matching top-level windows, then, for each one not met before, reads its texts and
 * buttons, posts the answer and adds the record. The polling thread and the callers share the
 * records under a mutex, while the answer and the stop flag are atomics. The thread runs from
 * construction until the destructor has joined it.
 */
#include "tests/gui/support/MessageBoxWatcher.h"

#include "tests/gui/support/MessagePump.h"

namespace {

// The static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;
constexpr DWORD kPollMs = 5;
constexpr int kButtonIds[] = {IDOK,  IDCANCEL, IDABORT,    IDRETRY,   IDIGNORE,
                              IDYES, IDNO,     IDTRYAGAIN, IDCONTINUE};

// Reads the stored window text without sending a message: the box's thread
// may be the one that waits for this watcher.
std::string storedText(HWND window) {
    wchar_t wide[2048];
    const int length = InternalGetWindowText(window, wide, 2048);
    if (length <= 0) return std::string();
    char narrow[4096];
    // At two bytes a character, the 2047 characters that can be read fit in 4096 bytes. A failed
    // conversion returns 0 and gives an empty string.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, narrow,
                                          sizeof(narrow), nullptr, nullptr);
    return std::string(narrow, bytes > 0 ? bytes : 0);
}

bool isMessageBox(HWND window) {
    char className[16];
    if (GetClassNameA(window, className, sizeof(className)) == 0) return false;
    if (lstrcmpA(className, "#32770") != 0) return false;
    return IsWindowVisible(window) &&
           GetDlgItem(window, kMessageTextId) != nullptr;
}

struct Collected {
    DWORD processId;
    std::vector<HWND> boxes;
};

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer)
    : answer_(answer), processId_(GetCurrentProcessId()) {
    // Started in the body, when the other members are ready for watch to use.
    thread_ = std::thread([this] { watch(); });
}

MessageBoxWatcher::~MessageBoxWatcher() {
    // Set before the join, or watch would not leave its loop.
    stop_ = true;
    thread_.join();
}

int MessageBoxWatcher::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(seen_.size());
}

std::vector<MessageBoxWatcher::Box> MessageBoxWatcher::seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

// The predicate takes the mutex inside count and gives it back, so this wait holds no lock while
// messages run.
bool MessageBoxWatcher::waitForCount(int wanted, DWORD timeoutMs) const {
    return pumpUntil([&] { return count() >= wanted; }, timeoutMs);
}

void MessageBoxWatcher::watch() {
    while (!stop_) {
        answerNewBoxes();
        Sleep(kPollMs);
    }
}

BOOL CALLBACK MessageBoxWatcher::collect(HWND window, LPARAM context) {
    auto* collected = reinterpret_cast<Collected*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == collected->processId && isMessageBox(window)) {
        collected->boxes.push_back(window);
    }
    // TRUE keeps the enumeration going, so one pass can gather several boxes.
    return TRUE;
}

void MessageBoxWatcher::answerNewBoxes() {
    Collected collected{processId_, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&collected));
    for (HWND box : collected.boxes) {
        Box record;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // An answered box stays on the list until its thread ends it.
            if (!answered_.insert(box).second) continue;
        }
        record.caption = storedText(box);
        record.text = storedText(GetDlgItem(box, kMessageTextId));
        record.owner = GetWindow(box, GW_OWNER);
        for (int id : kButtonIds) {
            if (GetDlgItem(box, id) != nullptr) record.buttons.push_back(id);
        }
        // Read once, so that both message parameters name the same button even if setAnswer runs
        // meanwhile.
        const int answer = answer_;
        // Posted, not sent: the box's thread runs its modal loop and ends the
        // box there.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
        // Added after the post, so the count that waitForCount sees covers boxes whose answer is
        // already on its way.
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(record);
    }
}
