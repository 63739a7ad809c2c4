#include "ui/WelcomePage.h"

#include <cstdio>

#include "core/OpenUrlInBrowser.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "res/ResourceIds.h"
#include "ui/Dpi.h"
#include "ui/WizardNames.h"

namespace {

constexpr size_t PortalAddressCapacity = 4096;
constexpr int PortalFontHeight = 14;  // character cell, in pixels at 96 DPI
// Room left and right of the link's text, in pixels at 96 DPI: the focus
// rectangle around it must not touch the letters.
constexpr int PortalPadding = 2;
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
    setItemText(IDC_WELCOME_PART1,
                catalogText(context().catalog, KeyScreen1Part1));
    setItemText(IDC_WELCOME_PART2,
                catalogText(context().catalog, KeyScreen1Part2));
    setItemText(IDC_WELCOME_PART3,
                catalogText(context().catalog, KeyScreen1Part3));
    setItemText(IDC_WELCOME_PART4,
                catalogText(context().catalog, KeyScreen1Part4));
    setItemText(IDC_WELCOME_PART5,
                catalogText(context().catalog, KeyScreen1Part5));
    placePortalLink();
}

void WelcomePage::makePortalFont() {
    const int height = scaleForDialog(PortalFontHeight, window());
    portalFont_.reset(CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, TRUE,
                                  FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                  CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                                  DEFAULT_PITCH, PortalFontFace));
}

// The link is as wide and as high as its text in its own font, starts where
// the template puts it and sits centred on the line of the text before it:
// a fixed box in dialog units cuts the larger font off.
void WelcomePage::placePortalLink() {
    if (!portalFont_) makePortalFont();
    HWND link = item(IDC_WELCOME_PORTAL_LINK);
    HDC dc = GetDC(link);
    if (dc == nullptr) return;
    HGDIOBJ previous = SelectObject(dc, portalFont_.get());
    RECT extent = {0, 0, 0, 0};
    DrawTextA(dc, catalogText(context().catalog, KeyNuvex), -1, &extent,
              DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(link, dc);

    RECT place;
    GetWindowRect(link, &place);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&place), 2);
    RECT line;
    GetWindowRect(item(IDC_WELCOME_PART5), &line);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&line), 2);
    const int padding = scaleForDialog(PortalPadding, window());
    const int width = extent.right + 2 * padding;
    const int height = extent.bottom;
    const int top = line.top + (line.bottom - line.top - height) / 2;
    MoveWindow(link, place.left, top, width, height, TRUE);
}

bool WelcomePage::onCommand(int id, int code, HWND control) {
    if (id != IDC_WELCOME_PORTAL_LINK || code != BN_CLICKED) return false;
    openUrlInBrowser(*context().shell, portalAddress(context().catalog).c_str(),
                     false);
    return true;
}

INT_PTR WelcomePage::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED_AFTERPARENT) {
        makePortalFont();
        placePortalLink();
        return FALSE;
    }
    if (message != WM_DRAWITEM || wParam != IDC_WELCOME_PORTAL_LINK)
        return FALSE;
    drawPortalLink(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

// Only the underlined text and no frame, so the button reads as a link at
// the end of the line before it; the keyboard's focus shows as the usual
// dotted rectangle.
void WelcomePage::drawPortalLink(const DRAWITEMSTRUCT& draw) {
    if (!portalFont_) makePortalFont();
    HGDIOBJ previous = SelectObject(draw.hDC, portalFont_.get());
    SetTextColor(draw.hDC, (draw.itemState & ODS_SELECTED) ? PortalPressedColour
                                                           : PortalColour);
    // The text cell takes the page's own face colour, so the link sits on
    // the page like the line before it.
    SetBkColor(draw.hDC, GetSysColor(COLOR_BTNFACE));
    RECT area = draw.rcItem;
    FillRect(draw.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawTextA(draw.hDC, catalogText(context().catalog, KeyNuvex), -1, &area,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(draw.hDC, previous);
    if ((draw.itemState & ODS_FOCUS) && !(draw.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(draw.hDC, &draw.rcItem);
}
