// The walk that `make run` does without a display, on a setup built from
// the sample's languages: every page up to the summary comes up, each has
// its PNG, and Cancel with Yes ends the setup with exit code 0.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/startup/ChildProcess.h"
#include "tests/e2e/walk/WizardWalker.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/wizard/WizardTestKit.h"

namespace {

TEST(WizardWalk, WalksTheSampleSetupToTheSummaryAndCancels) {
    const char* stub = std::getenv("LYRENTA_SETUP_EXE");
    ASSERT_NE(stub, nullptr);
    std::string image = readWholeFile(windowsPath(stub));
    ASSERT_FALSE(image.empty());

    TestPackage package;
    package.addWizardEntries("wma=\"yes\"");
    ASSERT_TRUE(package.open());
    std::vector<uint8_t> setup =
        setupImage(std::vector<uint8_t>(image.begin(), image.end()), package);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string setupPath = std::string(temp) + "lyrenta-walk.exe";
    {
        std::ofstream out(setupPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(setup.data()), setup.size());
        ASSERT_TRUE(out.good());
    }

    WizardWalker walker(artifactDirectory("screenshots-walk"));
    // Installing would write into the build's own prefix: the whole walk
    // with an installation runs in the end-to-end tests' own prefixes.
    WalkPlan plan;
    plan.install = false;
    EXPECT_TRUE(walker.walk(setupPath, plan)) << walker.error();
    EXPECT_EQ(walker.screenshots().size(), 7u);
    for (const std::string& shot : walker.screenshots())
        EXPECT_TRUE(fileExists(shot)) << shot;
    DeleteFileA(setupPath.c_str());
}

}  // namespace
