#pragma once

#include "ui/WizardPage.h"

// A page whose dialog exists with all its controls but whose behaviour is
// not there yet (destination, file types, connection, summary, progress and
// finish): it never refuses to be left, so the wizard can be walked from
// the first page to the last.
class PlaceholderPage : public WizardPage {
public:
    PlaceholderPage(InstallChoices& choices, const SetupContext& context)
        : WizardPage(choices, context) {}
    ~PlaceholderPage() override = default;
};
