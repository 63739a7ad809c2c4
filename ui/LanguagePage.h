#pragma once

#include <string>

#include "core/Handles.h"
#include "ui/WizardPage.h"

// Page 0 (dialog 111): the languages the package offers, the one the player
// already uses preselected, and the package's build date. A pick
// re-translates the wizard at once: this page and the frame here, every
// other page when it is next activated. It changes languageChoice and the
// catalogue's chosen language, never the choices record.
class LanguagePage : public WizardPage {
public:
    LanguagePage(InstallChoices& choices, const SetupContext& context)
        : WizardPage(choices, context) {}
    ~LanguagePage() override = default;

protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    void onActivate() override;
    bool onLeave() override;
    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void fillList();
    void preselect();
    void showBuildDate();
    void pick();
    // The logo drawn for the page's DPI: the template's bitmap is made for
    // 96 DPI and would sit small inside its scaled frame.
    void scaleLogo();

    // The stored name that the package does not offer, listed as a
    // "User-installed language" entry; empty when there is none.
    std::string userInstalledName_;
    // The template's bitmap, taken over from the control, and the copy of
    // it for the current DPI that the control shows.
    GdiObject logo_;
    GdiObject scaledLogo_;
};
