#include "ui/LicensePage.h"

#include <string>

#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "package/PackageArchive.h"
#include "res/ResourceIds.h"

void LicensePage::onActivate() {
    // Reloaded every time, so it follows a language change made on the
    // language page.
    showLicense();
    enableWizard(WizardEnableNextOnly, agreed());
    setItemText(IDC_LICENSE_PART1,
                catalogText(context().catalog, KeyScreen2Part1));
    setItemText(IDC_LICENSE_AGREE,
                catalogText(context().catalog, KeyScreen2Part2));
}

// Shown exactly as stored: 8-bit text with CRLF line breaks. A language
// without a licence entry leaves the previous text in place.
void LicensePage::showLicense() {
    PackageArchive* package = context().package;
    const LanguageCatalog* catalog = context().catalog;
    if (package == nullptr || catalog == nullptr) return;
    const char* name = catalog->licenseEntryName();
    if (name == nullptr) return;
    std::string license;
    if (!package->loadEntryText(name, &license)) return;
    setItemText(IDC_LICENSE_TEXT, license.c_str());
}

bool LicensePage::agreed() const {
    return IsDlgButtonChecked(window(), IDC_LICENSE_AGREE) == BST_CHECKED;
}

bool LicensePage::onCommand(int id, int code, HWND control) {
    if (id != IDC_LICENSE_AGREE || code != BN_CLICKED) return false;
    enableWizard(WizardEnableNextOnly, agreed());
    return true;
}

bool LicensePage::onLeave() {
    // The next page starts with Next enabled, whatever the tick.
    enableWizard(WizardEnableNextOnly, true);
    return true;
}
