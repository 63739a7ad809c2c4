#pragma once

#include <string>

#include "core/Handles.h"
#include "ui/WizardPage.h"

class LanguageCatalog;

// Page 1 (dialog 102): greets the user and carries portalLink, an
// owner-drawn button that looks like a hyperlink and opens the portal in
// the default browser. It does not touch the choices record.
class WelcomePage : public WizardPage {
public:
    WelcomePage(InstallChoices& choices, const SetupContext& context)
        : WizardPage(choices, context) {}
    ~WelcomePage() override = default;

    // The portal's address of `catalog` with its shown language added as
    // one more query argument, at most 4095 characters.
    static std::string portalAddress(const LanguageCatalog* catalog);

protected:
    bool onCommand(int id, int code, HWND control) override;
    void onActivate() override;
    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void drawPortalLink(const DRAWITEMSTRUCT& draw);
    // The link's font for the page's DPI.
    void makePortalFont();
    void placePortalLink();

    // The link's underlined font, made once (again when the DPI changes):
    // a repaint makes no new GDI object.
    GdiObject portalFont_;
};
