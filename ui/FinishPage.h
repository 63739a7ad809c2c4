#pragma once

#include <windows.h>

#include "ui/WizardPage.h"

// Page 8 (dialog 109): congratulates the user and offers to run the player,
// to show its information page and, on Windows 10 and later when a file
// type was ticked, to open the Default Apps settings; the frame acts on the
// boxes when Finished is pressed. When the audio runtime was part of the
// installation it checks, shortly after the page is shown, whether the runtime
// loads, and says that a restart may be needed when it does not.
class FinishPage : public WizardPage {
public:
    FinishPage(InstallChoices& choices, const SetupContext& context);
    ~FinishPage() override = default;

protected:
    bool onCommand(int id, int code, HWND control) override;
    bool onTimer(UINT_PTR timerId) override;
    void onActivate() override;

private:
    // Shows the Default Apps box when Finished would open those settings.
    void offerDefaultApps();
    bool ticked(int id) const;
    bool optionOn(const char* option) const;
};
