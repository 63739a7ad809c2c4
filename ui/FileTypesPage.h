#pragma once

#include <memory>

#include "ui/CheckListView.h"
#include "ui/DialogBase.h"
#include "ui/InstallChoices.h"

// Page 4 (dialog 105): the file types the player becomes the default
// program for, one row per fileTypeMask bit that the install options offer,
// and a box that describes the selected row. Leaving replaces the whole
// mask with the ticked rows.
class FileTypesPage : public DialogBase {
public:
    explicit FileTypesPage(InstallChoices& choices);
    ~FileTypesPage() override;

protected:
    bool onInit() override;
    bool onNotify(const NMHDR& header) override;
    void onActivate() override;
    bool onLeave() override;

private:
    void showDescription();

    InstallChoices& choices_;
    std::unique_ptr<CheckListView> types_;
};
