#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Walks a built setup's wizard from outside, as a person would: from the
// language page (picking English when nothing is chosen) through the
// licence (ticking the agreement), the destination (the proposed folder),
// the file types (the default ticks) and the connection ("no connection"
// when nothing is stored) to the summary, pressing Next, with a PNG of the
// frame on every page once it has painted; then Cancel, and Yes to the
// quit question.
class WizardWalker {
public:
    explicit WizardWalker(std::string screenshotDirectory);
    virtual ~WizardWalker() = default;

    // True when every page was reached and the setup ended with exit code
    // 0; error() tells what went wrong otherwise.
    bool walk(const std::string& setupPath);

    const std::vector<std::string>& screenshots() const { return shots_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    bool saveScreenshot(HWND frame, int page);

    std::string directory_;
    std::vector<std::string> shots_;
    std::string error_;
};
