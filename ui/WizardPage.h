#pragma once

#include "ui/DialogBase.h"
#include "install/InstallChoices.h"
#include "ui/SetupContext.h"

// The base of the wizard's pages. A page is a view over the one choices
// record and reads the package, the install options and the catalogue of
// the setup context; both are handed in when the frame makes the page and
// outlive it.
class WizardPage : public DialogBase {
protected:
    WizardPage(InstallChoices& choices, const SetupContext& context);

    InstallChoices& choices() const { return choices_; }
    const SetupContext& context() const { return context_; }
    // A text for the user from the context's catalogue: the chosen
    // language's, else English, else the key itself; an item without text
    // (null) is shown as empty text.
    const char* text(const char* key) const;

private:
    InstallChoices& choices_;
    const SetupContext& context_;
};
