#include "ui/WizardPage.h"

WizardPage::WizardPage(InstallChoices& choices, const SetupContext& context)
    : choices_(choices), context_(context) {}

void WizardPage::enableWizard(WizardEnableTarget target, bool enable) {
    SendMessageA(GetParent(window()), WM_WIZARD_ENABLE, target, enable ? 1 : 0);
}

INT_PTR WizardPage::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAGE_ACTIVATE:
        onActivate();
        setMessageResult(0);
        return TRUE;
    case WM_PAGE_LEAVE: {
        // Set after onLeave: a message box it shows runs other messages
        // through this dialog, which may change the stored result.
        const bool allow = onLeave();
        setMessageResult(allow ? TRUE : FALSE);
        return TRUE;
    }
    default: return DialogBase::dispatch(message, wParam, lParam);
    }
}
