#pragma once

#include "ui/WizardPage.h"

// Page 2 (dialog 103): the licence text in the chosen language and the
// agreement box; Next is enabled exactly while the box is ticked. The tick
// survives going back and forth. It does not touch the choices record.
class LicensePage : public WizardPage {
public:
    LicensePage(InstallChoices& choices, const SetupContext& context)
        : WizardPage(choices, context) {}
    ~LicensePage() override = default;

protected:
    bool onCommand(int id, int code, HWND control) override;
    void onActivate() override;
    bool onLeave() override;

private:
    void showLicense();
    bool agreed() const;
};
