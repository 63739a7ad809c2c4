#pragma once

#include <windows.h>

#include "ui/WizardPage.h"

// Page 8 (dialog 109): congratulates the user and offers to run the player
// and to show its information page; the frame acts on both boxes when
// Finished is pressed. When the audio runtime was part of the installation
// it checks, shortly after the page is shown, whether the runtime loads,
// and says that a restart may be needed when it does not.
class FinishPage : public WizardPage {
public:
    FinishPage(InstallChoices& choices, const SetupContext& context);
    ~FinishPage() override = default;

protected:
    bool onCommand(int id, int code, HWND control) override;
    bool onTimer(UINT_PTR timerId) override;
    void onActivate() override;

private:
    bool ticked(int id) const;
    bool optionOn(const char* option) const;
};
