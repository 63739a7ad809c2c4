#include "ui/LanguagePage.h"

#include <cstdio>
#include <string>
#include <vector>

#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/LanguageSelection.h"
#include "package/PackageArchive.h"
#include "res/ResourceIds.h"
#include "ui/SetupContext.h"
#include "ui/WizardFrame.h"
#include "ui/WizardNames.h"

namespace {

// Item data of the user-installed entry; the others carry their position.
constexpr LPARAM UserInstalledItem = -1;

}  // namespace

bool LanguagePage::onInit() {
    fillList();
    preselect();
    showBuildDate();
    return true;
}

void LanguagePage::fillList() {
    const LanguageCatalog* catalog = context().catalog;
    if (catalog == nullptr) return;
    std::vector<std::string> names;
    catalog->languageNames(&names);
    HWND list = item(IDC_LANGUAGE_LIST);
    for (size_t position = 0; position < names.size(); ++position) {
        LRESULT index = SendMessageA(list, LB_ADDSTRING, 0,
                                     LPARAM(names[position].c_str()));
        if (index >= 0) SendMessageA(list, LB_SETITEMDATA, index, position);
    }
}

void LanguagePage::preselect() {
    if (languageChoice[0] == '\0') {
        // A first installation: the user must pick before anything else.
        enableWizard(WizardEnableAll, false);
        return;
    }
    HWND list = item(IDC_LANGUAGE_LIST);
    // The list box's own prefix search, without regard to case: a stored
    // name that is the start of an offered one selects that one.
    LRESULT index =
        SendMessageA(list, LB_FINDSTRING, WPARAM(-1), LPARAM(languageChoice));
    if (index == LB_ERR) {
        userInstalledName_ = languageChoice;
        std::vector<char> entry(userInstalledName_.size() +
                                sizeof UserInstalledLanguageFormat);
        std::snprintf(entry.data(), entry.size(), UserInstalledLanguageFormat,
                      languageChoice);
        index = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(entry.data()));
        if (index >= 0)
            SendMessageA(list, LB_SETITEMDATA, index, UserInstalledItem);
    }
    if (index >= 0) SendMessageA(list, LB_SETCURSEL, index, 0);
}

void LanguagePage::showBuildDate() {
    PackageArchive* package = context().package;
    if (package == nullptr) return;
    uint32_t size = 0;
    uint8_t* data = package->loadEntry(EntryDate, &size);
    if (data == nullptr) return;
    // The carried entry holds a week-day, a date and a time on two lines;
    // shown on one.
    std::string date(reinterpret_cast<const char*>(data), size);
    PackageArchive::freeEntryData(data);
    for (char& c : date)
        if (c == '\r' || c == '\n') c = ' ';
    setItemText(IDC_LANGUAGE_DATE, date.c_str());
}

void LanguagePage::onActivate() {
    setItemText(IDC_LANGUAGE_GROUP, text(KeyScreen0Part1));
}

bool LanguagePage::onCommand(int id, int code, HWND control) {
    if (id != IDC_LANGUAGE_LIST || code != LBN_SELCHANGE) return false;
    pick();
    return true;
}

void LanguagePage::pick() {
    HWND list = item(IDC_LANGUAGE_LIST);
    LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    if (SendMessageA(list, LB_GETITEMDATA, index, 0) == UserInstalledItem) {
        // The entry stands for the stored name: keeping that name lets the
        // summary and the player's preference carry it, not the entry's
        // display text, which names no language.
        setLanguageChoice(userInstalledName_.c_str());
    } else {
        LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
        if (length == LB_ERR) return;
        std::vector<char> name(size_t(length) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, index, LPARAM(name.data()));
        setLanguageChoice(name.data());
    }

    LanguageCatalog* catalog = context().catalog;
    // A language that cannot be loaded leaves the texts as they were.
    if (catalog != nullptr) catalog->selectLanguage(languageChoice);
    setItemText(IDC_LANGUAGE_GROUP, text(KeyScreen0Part1));
    if (frameWindow != nullptr) WizardFrame::setTexts(frameWindow);
    enableWizard(WizardEnableNextOnly, true);
}

bool LanguagePage::onLeave() {
    enableWizard(WizardEnableAll, true);
    return true;
}
