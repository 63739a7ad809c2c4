#include "ui/WizardPage.h"

WizardPage::WizardPage(InstallChoices& choices, const SetupContext& context)
    : choices_(choices), context_(context) {}

const char* WizardPage::text(const char* key) const {
    return catalogText(context_.catalog, key);
}
