#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Answers the message boxes of this process without a person: a second
// thread polls the top-level windows every few milliseconds, and every new
// message box (a dialog of class "#32770" holding the box's text control)
// is recorded and answered by pressing `answer` (IDOK, IDYES, IDNO, ...).
// It works whichever thread shows the box, and while that thread is blocked
// in MessageBox.
//
//     MessageBoxWatcher boxes(IDNO);
//     clickButton(cancel);              // shows the quit question
//     ASSERT_TRUE(boxes.waitForCount(1, 2000));
//     EXPECT_EQ(boxes.seen()[0].text, "Really quit?");
class MessageBoxWatcher {
public:
    struct Box {
        std::string caption;
        std::string text;
        HWND owner = nullptr;      // GW_OWNER of the box
        std::vector<int> buttons;  // ids of the buttons it had (IDOK, ...)
    };

    explicit MessageBoxWatcher(int answer);
    virtual ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    void setAnswer(int answer) { answer_ = answer; }

    int count() const;
    std::vector<Box> seen() const;

    // Waits, running the calling thread's messages, until `count` boxes have
    // been answered; false after `timeoutMs`.
    bool waitForCount(int count, DWORD timeoutMs) const;

private:
    void watch();
    void answerNewBoxes();
    static BOOL CALLBACK collect(HWND window, LPARAM context);

    std::atomic<int> answer_;
    std::atomic<bool> stop_{false};
    DWORD processId_;
    mutable std::mutex mutex_;
    std::vector<Box> seen_;
    std::set<HWND> answered_;
    std::thread thread_;
};
