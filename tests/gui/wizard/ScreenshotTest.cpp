// A PNG of every wizard page, in English and in German, for a person to
// look at: <build>/screenshots/wizard-<language>-<page>.png.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/ResourceIds.h"
#include "tests/e2e/walk/WizardWalker.h"
#include "tests/gui/support/CapturedImage.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/support/WindowCapture.h"
#include "tests/gui/wizard/WizardFixture.h"

namespace {

const char* const PageNames[WizardPageCount] = {
    "0-language",   "1-welcome", "2-license",  "3-destination", "4-filetypes",
    "5-connection", "6-summary", "7-progress", "8-finish",
};

using ScreenshotTest = WizardTest;

int CALLBACK noteFont(const LOGFONTA*, const TEXTMETRICA*, DWORD,
                      LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontInstalled(const char* face) {
    LOGFONTA wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, noteFont, LPARAM(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The title bar's buttons are glyphs of Marlett; without it the
// screenshots show the letters "0 1 r" where Windows shows the buttons.
TEST_F(ScreenshotTest, ThePrefixHasTheFontsOfTheCaptionAndTheButtons) {
    for (const char* face : {"Marlett", "Tahoma", "MS Sans Serif"})
        EXPECT_TRUE(fontInstalled(face))
            << face << " (scripts/install-deps, scripts/wine-prefix)";
}

TEST_F(ScreenshotTest, EveryPageInEnglishAndGerman) {
    const std::string directory = artifactDirectory("screenshots");
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        startWithStoredLanguage(language);
        ASSERT_NE(createFrame(), nullptr);
        SetForegroundWindow(frame());
        for (int index = 0; index < WizardPageCount; ++index) {
            ASSERT_TRUE(walkTo(index));
            pump(20);
            CapturedImage image;
            ASSERT_TRUE(captureWindow(frame(), &image));
            // Something was drawn: not one flat colour.
            EXPECT_LT(image.count(image.pixel(image.width() / 2, 40)),
                      image.width() * image.height());
            const std::string path = directory + "\\wizard-" +
                                     std::string(language) + "-" +
                                     PageNames[index] + ".png";
            EXPECT_TRUE(image.savePng(path.c_str())) << path;
        }
        frame_.reset();
    }
}

// The walker's check before it saves a page: a picture without one of the
// page's controls, or with a control pushed out of the window, is refused
// and the control named.
TEST_F(ScreenshotTest, APictureLackingAControlIsRefused) {
    ASSERT_NE(createFrame(), nullptr);
    SetForegroundWindow(frame());
    ASSERT_TRUE(walkTo(PageLicense));
    pump(20);
    CapturedImage image;
    ASSERT_TRUE(captureWindow(frame(), &image));
    EXPECT_EQ(missingControl(frame(), page(PageLicense), image), "");

    // The "I agree" box as an unpainted page leaves it: the bare face.
    HWND agree = pageItem(PageLicense, IDC_LICENSE_AGREE);
    RECT origin, box;
    GetWindowRect(frame(), &origin);
    GetWindowRect(agree, &box);
    OffsetRect(&box, -origin.left, -origin.top);
    CapturedImage blanked = image;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t raw =
        (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            blanked.data()[y * blanked.width() + x] = raw;
    const std::string missing =
        missingControl(frame(), page(PageLicense), blanked);
    EXPECT_NE(missing.find("1011"), std::string::npos) << missing;
    EXPECT_NE(missing.find("not painted"), std::string::npos) << missing;

    // The same box moved beyond the window's edge.
    RECT place;
    GetWindowRect(agree, &place);
    MapWindowPoints(nullptr, page(PageLicense),
                    reinterpret_cast<POINT*>(&place), 2);
    MoveWindow(agree, place.left, place.top + 4 * image.height(),
               place.right - place.left, place.bottom - place.top, FALSE);
    const std::string outside =
        missingControl(frame(), page(PageLicense), image);
    EXPECT_NE(outside.find("outside"), std::string::npos) << outside;
}

}  // namespace
