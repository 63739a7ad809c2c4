#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "package/Crc.h"
#include "package/ImageView.h"
#include "res/ResourceIds.h"
#include "setup/SingleInstance.h"
#include "setup/StartupTexts.h"
#include "tests/gui/wizard/WizardTestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;

void putU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The smallest valid package: a version 2 header with an empty directory
// and a few bytes of data, so that a flipped data byte breaks only the CRC.
Bytes emptyPackage() {
    static const char magic[12] = {'D', 'A', 'F', 0,   'L', 'I',
                                   'S', 'T', 'R', 'E', 'V', '2'};
    Bytes package(magic, magic + 12);
    putU32(package, 48);  // dataStart
    putU32(package, 0);   // reserved
    package.resize(40, 0);
    putU32(package, 56);  // packageLength
    putU32(package, 0);   // entryCount
    for (int i = 0; i < 8; ++i) package.push_back(uint8_t('a' + i));
    return package;
}

void appendTrailer(Bytes& file, const Bytes& package) {
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, package.data(), package.size());
    file.insert(file.end(), package.begin(), package.end());
    file.insert(file.end(), TrailerMagic, TrailerMagic + TrailerMagicSize);
    putU32(file, uint32_t(package.size()));
    putU32(file, crc);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* stub = std::getenv("LYRENTA_SETUP_EXE");
        ASSERT_NE(stub, nullptr);
        stub_ = readFile(windowsPath(stub));
        ASSERT_FALSE(stub_.empty());
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        const ::testing::TestInfo* test =
            ::testing::UnitTest::GetInstance()->current_test_info();
        exePath_ =
            std::string(temp) + "lyrenta-startup-" + test->name() + ".exe";
    }
    void TearDown() override { DeleteFileA(exePath_.c_str()); }

    void writeSetup(const Bytes& bytes) {
        std::ofstream out(exePath_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(out.good());
    }

    Bytes stub_;
    std::string exePath_;
};

TEST_F(StartupTest, DamagedOrMissingPackageShowsTheCorruptMessageAndExitsZero) {
    Bytes flipped = stub_;
    Bytes package = emptyPackage();
    appendTrailer(flipped, package);
    flipped[stub_.size() + package.size() - 3] ^= 0x01;

    Bytes truncatedTrailer = stub_;
    appendTrailer(truncatedTrailer, package);
    truncatedTrailer.resize(truncatedTrailer.size() - 1);

    // A package the wizard could be made from, damaged in its last entry's
    // data: its directory reads, only its CRC tells; neither the frame nor
    // any other box may come before the one that says so.
    TestPackage wizardPackage;
    wizardPackage.addWizardEntries("");
    ASSERT_TRUE(wizardPackage.open());
    Bytes damagedWizard = setupImage(stub_, wizardPackage);
    damagedWizard[damagedWizard.size() - TrailerSize - 10] ^= 0x01;

    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"one package byte changed", flipped},
        {"one byte of a wizard's package changed", damagedWizard},
        {"no package at all", stub_},
        {"trailer cut short", truncatedTrailer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSetup(c.file);
        ChildProcess child;
        ASSERT_TRUE(child.start(exePath_, ""));
        std::string caption, text;
        ASSERT_TRUE(child.answerMessageBox(20000, &caption, &text));
        EXPECT_EQ(caption, CorruptPackageCaption);
        EXPECT_EQ(text, CorruptPackageText);
        DWORD code = 1;
        ASSERT_TRUE(child.waitForExit(20000, &code));
        EXPECT_EQ(code, 0u);
    }
}

// A setup that carries the sample's languages and pages starts into the
// wizard; the title bar's close then asks the quit question, and Yes ends
// the setup with exit code 0.
TEST_F(StartupTest, AGoodSetupShowsTheWizardAndQuitsOnYes) {
    TestPackage package;
    package.addWizardEntries("wma=\"yes\"");
    ASSERT_TRUE(package.open());
    writeSetup(setupImage(stub_, package));

    ChildProcess child;
    ASSERT_TRUE(child.start(exePath_, ""));
    HWND frame = child.waitForDialog(20000);
    ASSERT_NE(frame, nullptr);
    // The catalogue's title, not the template's stand-in or the bare key.
    const std::string title = windowText(frame);
    EXPECT_FALSE(title.empty());
    EXPECT_NE(title, "installer/title");
    for (int id : {IDC_FRAME_NEXT, IDC_FRAME_PREVIOUS, IDC_FRAME_CANCEL,
                   IDC_FRAME_HELP}) {
        HWND button = GetDlgItem(frame, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(IsWindowVisible(button)) << id;
    }

    PostMessageA(frame, WM_CLOSE, 0, 0);
    std::string caption, text;
    ASSERT_TRUE(child.answerMessageBox(20000, &caption, &text, IDNO, frame));
    EXPECT_NE(caption, "installer/quit_query_title");
    EXPECT_TRUE(child.running());
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(child.answerMessageBox(20000, &caption, &text, IDYES, frame));
    DWORD code = 1;
    ASSERT_TRUE(child.waitForExit(20000, &code));
    EXPECT_EQ(code, 0u);
}

// Ends a setup that shows its wizard: the close request, then Yes.
// The foreground window once it is `window`, or after `limitMs`: the
// system hands the foreground over asynchronously, after the call that
// asked for it has returned in the other process.
HWND foregroundOnceItIs(HWND window, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (GetForegroundWindow() != window &&
           GetTickCount() - start < limitMs) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
    return GetForegroundWindow();
}

void quitWizard(ChildProcess& child, HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    std::string caption, text;
    ASSERT_TRUE(child.answerMessageBox(20000, &caption, &text, IDYES, frame));
    DWORD code = 1;
    ASSERT_TRUE(child.waitForExit(20000, &code));
}

// One installation at a time: a second copy started while the first shows
// its wizard ends at once with code 0 and brings the first one's frame to
// the front; once the first has ended, the next copy runs its wizard.
TEST_F(StartupTest, ASecondCopyBringsTheFirstToTheFrontAndEnds) {
    TestPackage package;
    package.addWizardEntries("");
    ASSERT_TRUE(package.open());
    writeSetup(setupImage(stub_, package));

    ChildProcess first;
    ASSERT_TRUE(first.start(exePath_, ""));
    HWND frame = first.waitForDialog(20000);
    ASSERT_NE(frame, nullptr);
    // A window of the test in front of the frame.
    HWND cover =
        CreateWindowExA(WS_EX_TOPMOST, "STATIC", "cover", WS_POPUP | WS_VISIBLE,
                        0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    SetWindowPos(cover, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(cover);
    ASSERT_NE(GetForegroundWindow(), frame);

    ChildProcess second;
    ASSERT_TRUE(second.start(exePath_, ""));
    DWORD code = 1;
    ASSERT_TRUE(second.waitForExit(20000, &code)) << "the second copy ran on";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(foregroundOnceItIs(frame, 3000), frame);
    EXPECT_TRUE(first.running());
    DestroyWindow(cover);
    quitWizard(first, frame);

    ChildProcess next;
    ASSERT_TRUE(next.start(exePath_, ""));
    HWND nextFrame = next.waitForDialog(20000);
    ASSERT_NE(nextFrame, nullptr);
    quitWizard(next, nextFrame);
}

// The claim within one process: a guard holds the machine until it ends,
// and claims again while it holds it; another guard meanwhile is refused,
// and this process, which shows no window, is brought to no front.
TEST(InstallationGuard, HoldsTheMachineUntilItEnds) {
    {
        InstallationGuard first;
        ASSERT_EQ(first.claim(), InstallationClaim::Claimed);
        EXPECT_EQ(first.claim(), InstallationClaim::Claimed);
        InstallationGuard second;
        EXPECT_EQ(second.claim(), InstallationClaim::AnotherRunning);
    }
    InstallationGuard next;
    EXPECT_EQ(next.claim(), InstallationClaim::Claimed);
}

}  // namespace
