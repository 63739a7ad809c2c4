#pragma once

#include "ui/WizardPage.h"

// Page 5 (dialog 106): how the computer reaches the internet and the web
// proxy the player must use. The page moves the record's connection
// settings between the record and its controls; the installation saves
// them for the player. Next waits until a connection type is chosen.
class ConnectionPage : public WizardPage {
public:
    ConnectionPage(InstallChoices& choices, const SetupContext& context);
    ~ConnectionPage() override = default;

protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    void onActivate() override;
    bool onLeave() override;

private:
    // Proxy fields follow the proxy box; name and password follow both the
    // proxy box and the authentication box.
    void applyEnablingRule(bool useProxy, bool useAuthentication);
    bool ticked(int id) const;
    void readText(int id, char* field, int size) const;
};
