// A PNG of every wizard page, in English and in German, for a person to
// look at: <build>/screenshots/wizard-<language>-<page>.png.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
