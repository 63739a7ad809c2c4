#pragma once

#include <memory>

#include "ui/CheckListView.h"
#include "ui/WizardPage.h"

// Page 4 (dialog 105): the file types the player becomes the default
// program for, one row per fileTypeMask bit that the install options offer,
// and a box that describes the selected row. Leaving replaces the whole
// mask with the ticked rows.
class FileTypesPage : public WizardPage {
public:
    FileTypesPage(InstallChoices& choices, const SetupContext& context);
    ~FileTypesPage() override;

protected:
    bool onNotify(const NMHDR& header) override;
    void onActivate() override;
    bool onLeave() override;

private:
    void showDescription();

    std::unique_ptr<CheckListView> types_;
};
