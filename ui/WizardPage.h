#pragma once

#include "install/InstallChoices.h"
#include "install/SetupContext.h"
#include "ui/DialogBase.h"
#include "ui/WizardMessages.h"

// The base of the wizard's pages. A page is a view over the one choices
// record and reads the package, the install options and the catalogue of
// the setup context; both are handed in when the frame makes the page and
// outlive it. The page takes the frame's page messages and answers them
// through onActivate and onLeave.
class WizardPage : public DialogBase {
protected:
    WizardPage(InstallChoices& choices, const SetupContext& context);

    InstallChoices& choices() const { return choices_; }
    const SetupContext& context() const { return context_; }

    // WM_PAGE_ACTIVATE: refresh texts and controls before the page is shown.
    virtual void onActivate() {}
    // WM_PAGE_LEAVE: store the controls; true allows leaving. The answer is
    // the message result, so SendMessage(page, WM_PAGE_LEAVE, 0, 0) returns
    // TRUE or FALSE.
    virtual bool onLeave() { return true; }

    // Sends WM_WIZARD_ENABLE to the parent window (the frame).
    void enableWizard(WizardEnableTarget target, bool enable);

    INT_PTR dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    InstallChoices& choices_;
    const SetupContext& context_;
};
