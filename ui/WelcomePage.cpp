#include "ui/WelcomePage.h"

#include <cstdio>

#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "res/ResourceIds.h"
#include "ui/OpenUrlInBrowser.h"
#include "ui/SetupContext.h"
#include "ui/WizardNames.h"

namespace {

constexpr size_t PortalAddressCapacity = 4096;
constexpr int PortalFontHeight = 14;  // character cell, in pixels
constexpr COLORREF PortalPressedColour = RGB(255, 0, 0);
constexpr COLORREF PortalColour = RGB(0, 0, 255);
constexpr char PortalFontFace[] = "arial";

}  // namespace

std::string WelcomePage::portalAddress(const LanguageCatalog* catalog) {
    const char* language =
        catalog != nullptr ? catalog->currentLanguageName() : "";
    char address[PortalAddressCapacity];
    int length = std::snprintf(address, sizeof address, "%s",
                               catalogText(catalog, KeyUrlNuvexNetwork));
    if (length >= 0 && size_t(length) < sizeof address)
        std::snprintf(address + length, sizeof address - length,
                      PortalLanguageArgument, language);
    return address;
}

void WelcomePage::onActivate() {
    setItemText(IDC_WELCOME_PART1, text(KeyScreen1Part1));
    setItemText(IDC_WELCOME_PART2, text(KeyScreen1Part2));
    setItemText(IDC_WELCOME_PART3, text(KeyScreen1Part3));
    setItemText(IDC_WELCOME_PART4, text(KeyScreen1Part4));
    setItemText(IDC_WELCOME_PART5, text(KeyScreen1Part5));
}

bool WelcomePage::onCommand(int id, int code, HWND control) {
    if (id != IDC_WELCOME_PORTAL_LINK || code != BN_CLICKED) return false;
    openUrlInBrowser(portalAddress(context().catalog).c_str(), false);
    return true;
}

INT_PTR WelcomePage::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DRAWITEM || wParam != IDC_WELCOME_PORTAL_LINK)
        return FALSE;
    drawPortalLink(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

// Only the underlined text: no frame and no focus mark, so the button reads
// as a link at the end of the line before it.
void WelcomePage::drawPortalLink(const DRAWITEMSTRUCT& draw) {
    HFONT font =
        CreateFontA(PortalFontHeight, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE,
                    ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, DEFAULT_PITCH, PortalFontFace);
    HGDIOBJ previous = SelectObject(draw.hDC, font);
    SetTextColor(draw.hDC, (draw.itemState & ODS_SELECTED) ? PortalPressedColour
                                                           : PortalColour);
    // The text cell takes the page's own face colour, so the link sits on
    // the page like the line before it.
    SetBkColor(draw.hDC, GetSysColor(COLOR_BTNFACE));
    RECT area = draw.rcItem;
    DrawTextA(draw.hDC, text(KeyNuvex), -1, &area,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(draw.hDC, previous);
    DeleteObject(font);
}
