// Closing the player: stand-in windows on threads of their own, one that
// quits when asked and one that ignores the request.

#include "install/CloseWindows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/Handles.h"
#include "tests/unit/install/InstallTestKit.h"
#include "ui/WizardMessages.h"

namespace {

// A top-level window of `className` on its own thread, as the player has.
class StandInWindow {
public:
    StandInWindow(const std::string& className, bool quits)
        : className_(className), quits_(quits) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { run(); });
        WaitForSingleObject(ready_, 5000);
    }
    ~StandInWindow() {
        if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    int requests() const { return requests_; }
    bool open() const { return IsWindow(window_) != FALSE; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
        auto* self = reinterpret_cast<StandInWindow*>(
            GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_PLAYER_QUIT) {
            ++self->requests_;
            if (self->quits_) DestroyWindow(window);
            return 0;
        }
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void run() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = className_.c_str();
        RegisterClassA(&windowClass);
        window_ =
            CreateWindowA(className_.c_str(), "stand-in", WS_POPUP, 0, 0, 10,
                          10, nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        UnregisterClassA(className_.c_str(), windowClass.hInstance);
    }

    std::string className_;
    bool quits_;
    HANDLE ready_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Classes of this process only: other test programs share the desktop.
std::string testClass(const char* name) {
    return std::string("Lyrenta Test ") + name + " " +
           std::to_string(GetCurrentProcessId());
}

CloseWindowsTiming fastTiming() {
    CloseWindowsTiming timing;
    timing.pollMs = 10;
    timing.polls = 9;
    timing.requestsPerWindow = 4;
    return timing;
}

TEST(CloseWindowsTest, NoWindowAnswersAtOnce) {
    EXPECT_EQ(0, closeWindowsOfClass(testClass("none").c_str()));
}

TEST(CloseWindowsTest, WindowsThatQuitAreCountedOnce) {
    const std::string name = testClass("quits");
    StandInWindow first(name, true);
    StandInWindow second(name, true);
    ASSERT_TRUE(first.open() && second.open());
    EXPECT_EQ(2, closeWindowsOfClass(name.c_str(), fastTiming()));
    EXPECT_FALSE(first.open());
    EXPECT_FALSE(second.open());
    EXPECT_EQ(1, first.requests());
    EXPECT_EQ(1, second.requests());
}

TEST(CloseWindowsTest, WindowThatIgnoresTheRequestIsLeftAfterABoundedWait) {
    const std::string name = testClass("ignores");
    StandInWindow stubborn(name, false);
    ASSERT_TRUE(stubborn.open());
    EXPECT_EQ(1, closeWindowsOfClass(name.c_str(), fastTiming()));
    EXPECT_TRUE(stubborn.open());
    // Asked again after each cycle, then given up on.
    EXPECT_EQ(4, stubborn.requests());
}

TEST(CloseWindowsTest, PlayerProcessThatEndsIsNotWaitedForFurther) {
    const std::string name = testClass("process");
    std::string program =
        binaryDirectory() + "\\testdata\\install\\install_test_player.exe";
    std::string commandLine = "\"" + program + "\" \"" + name + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], nullptr,
                               nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started));
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    for (int i = 0; i < 500 && FindWindowA(name.c_str(), nullptr) == nullptr;
         ++i)
        Sleep(10);
    ASSERT_NE(nullptr, FindWindowA(name.c_str(), nullptr));

    // A cycle of a whole minute: the process is seen to end at the next
    // poll, a second later, and the call returns long before the cycle is
    // over (half of it is the bound, whatever the machine's load).
    CloseWindowsTiming minuteCycle;
    minuteCycle.pollMs = 1000;
    minuteCycle.polls = 60;
    DWORD start = GetTickCount();
    EXPECT_EQ(1, closeWindowsOfClass(name.c_str(), minuteCycle));
    EXPECT_LT(GetTickCount() - start, 30000u);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 0));
}

}  // namespace
