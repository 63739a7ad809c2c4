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
