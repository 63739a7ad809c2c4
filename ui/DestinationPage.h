#pragma once

#include <memory>

#include "ui/CheckListView.h"
#include "ui/WizardPage.h"

// Page 3 (dialog 104): where the player goes and which shortcuts are made.
// Leaving checks that the destination exists or can be created, without
// leaving a new folder behind (the installation makes it), and writes
// installDir and shortcutMask.
class DestinationPage : public WizardPage {
public:
    DestinationPage(InstallChoices& choices, const SetupContext& context);
    ~DestinationPage() override;

protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    void onActivate() override;
    bool onLeave() override;

private:
    void browse();
    bool storeDestination();
    void refuseDestination();
    // The "/LOG=" file lies in the folder now in installDir: the
    // installation and the log would overwrite each other's files.
    bool logLiesInDestination() const;
    void refuseLogInDestination();

    std::unique_ptr<CheckListView> shortcuts_;
    // Whether the page has asked start-up's offer for installDir.
    bool folderOffered_ = false;
};
