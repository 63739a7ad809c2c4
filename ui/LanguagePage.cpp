#include "ui/LanguagePage.h"

#include <string>
#include <vector>

#include "core/TemplateFormat.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/LanguageSelection.h"
#include "package/PackageArchive.h"
#include "res/ResourceIds.h"
#include "ui/Dpi.h"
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
    scaleLogo();
    return true;
}

INT_PTR LanguagePage::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED_AFTERPARENT) scaleLogo();
    return FALSE;
}

void LanguagePage::scaleLogo() {
    HWND logo = nullptr;
    for (HWND child = GetWindow(window(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            logo = child;
    if (logo == nullptr) return;
    if (!logo_)
        logo_.reset(reinterpret_cast<HGDIOBJ>(
            SendMessageA(logo, STM_GETIMAGE, IMAGE_BITMAP, 0)));
    BITMAP size = {};
    if (!logo_ || GetObjectA(logo_.get(), sizeof size, &size) == 0) return;
    // As much larger as the frame around it has grown with the dialog's
    // units; the picture made for 96 DPI as it is while the frame holds it
    // much as there (the last few pixels of growth are not worth a blur).
    RECT frame;
    GetClientRect(logo, &frame);
    int width = scaleForDialog(size.bmWidth, window());
    int height = scaleForDialog(size.bmHeight, window());
    // Never larger than the frame (the dialog units round differently
    // across and down).
    if (width > frame.right) {
        height = MulDiv(height, frame.right, width);
        width = frame.right;
    }
    if (height > frame.bottom) {
        width = MulDiv(width, frame.bottom, height);
        height = frame.bottom;
    }
    HBITMAP shown = static_cast<HBITMAP>(logo_.get());
    GdiObject scaled;
    if (width * 10 > size.bmWidth * 11) {
        // A stretched copy at that size.
        scaled.reset(CopyImage(logo_.get(), IMAGE_BITMAP, width, height,
                               LR_COPYRETURNORG));
        if (scaled) shown = static_cast<HBITMAP>(scaled.get());
    }
    SendMessageA(logo, STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(shown));
    // The control no longer shows the copy made for the earlier DPI.
    scaledLogo_.reset(scaled.release());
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
        const std::string entry =
            formatTemplate(UserInstalledLanguageFormat,
                           TemplateValues::ofText(languageChoice));
        index = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(entry.c_str()));
        if (index >= 0)
            SendMessageA(list, LB_SETITEMDATA, index, UserInstalledItem);
    }
    if (index >= 0) SendMessageA(list, LB_SETCURSEL, index, 0);
}

void LanguagePage::showBuildDate() {
    PackageArchive* package = context().package;
    if (package == nullptr) return;
    // The carried entry holds a week-day, a date and a time on two lines;
    // shown on one.
    std::string date;
    if (!package->loadEntryText(EntryDate, &date)) return;
    for (char& c : date)
        if (c == '\r' || c == '\n') c = ' ';
    setItemText(IDC_LANGUAGE_DATE, date.c_str());
}

void LanguagePage::onActivate() {
    setItemText(IDC_LANGUAGE_GROUP,
                catalogText(context().catalog, KeyScreen0Part1));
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
    setItemText(IDC_LANGUAGE_GROUP,
                catalogText(context().catalog, KeyScreen0Part1));
    if (frameWindow != nullptr)
        WizardFrame::setTexts(frameWindow, context().catalog);
    enableWizard(WizardEnableNextOnly, true);
}

bool LanguagePage::onLeave() {
    enableWizard(WizardEnableAll, true);
    return true;
}
