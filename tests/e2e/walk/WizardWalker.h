#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/startup/ChildProcess.h"
#include "tests/gui/support/CapturedImage.h"

// What a walk does on the way; the defaults install in English into the
// proposed destination and leave the player unstarted.
struct WalkPlan {
    std::string arguments;             // the setup's command line
    std::string language = "English";  // picked in the language list
    std::string installDir;            // typed into the destination box
    // The radio button picked when the connection page waits for a choice.
    int connectionButton = 0;  // 0: local network
    // False: Cancel and Yes on the summary instead of installing.
    bool install = true;
    // The finish page's "Run Lyrenta now" when Finished is pressed.
    bool runPlayer = false;
    // The wizard ends on the progress page by itself ("/skipfinal").
    bool endsOnProgress = false;
    // The keyboard alone, through real key events: the first letter of the
    // language in its list, Alt with the underlined letter for the boxes
    // and buttons, typing into the destination, Enter for Next, Finished
    // and the boxes.
    bool keyboard = false;
    // Called again and again while the progress page is on show and the
    // wizard has not moved on: a test answers the installation's boxes
    // here. False ends the walk as failed.
    std::function<bool(ChildProcess& child, HWND frame, HWND page)>
        duringProgress;
    // Called just before Next is pressed on the summary: where a bench
    // starts its clock.
    std::function<void()> beforeInstall;
    // How long the installation may take, from Next on the summary.
    DWORD installTimeoutMs = 60000;
};

// What a picture of the wizard (captureWindow of `frame`, caption
// included) lacks of what the page on show and the frame show: empty when
// every visible control lies inside the picture and has painted something
// other than the bare dialog face there; else the first control missing
// and why. The windows may belong to another process.
std::string missingControl(HWND frame, HWND page, const CapturedImage& image);

// Walks a built setup's wizard from outside, as a person would: picks the
// language, ticks the licence, types the destination, picks a connection,
// presses Next on every page, waits for the installation, answers the
// finish page's notice and presses Finished; a PNG of the frame on every
// page, taken once every control the page shows is on screen and painted
// (the installation is held on the progress page meanwhile). Every message
// box it answered is kept.
class WizardWalker {
public:
    struct Box {
        std::string caption;
        std::string text;
    };

    explicit WizardWalker(std::string screenshotDirectory);
    virtual ~WizardWalker() = default;

    // True when every page of the plan was reached and the setup ended
    // with exit code 0; error() tells what went wrong otherwise.
    bool walk(const std::string& setupPath, const WalkPlan& plan = WalkPlan());

    const std::vector<std::string>& screenshots() const { return shots_; }
    const std::vector<Box>& boxes() const { return boxes_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    bool saveScreenshot(HWND frame, int page);
    bool pressMnemonic(HWND frame, HWND control);
    bool pickLanguageByKeyboard(HWND frame, HWND page,
                                const std::string& language);
    bool typeDestination(HWND frame, HWND page, const std::string& folder);
    bool setTicked(HWND frame, HWND page, int id, bool ticked,
                   const WalkPlan& plan);
    bool waitAfterSummary(ChildProcess& child, HWND frame, HWND progress,
                          const WalkPlan& plan);
    bool finish(ChildProcess& child, HWND frame, const WalkPlan& plan);

    std::string directory_;
    std::vector<std::string> shots_;
    std::vector<Box> boxes_;
    std::string error_;
};
