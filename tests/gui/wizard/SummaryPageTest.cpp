// The summary: its composition from catalogue texts in their fixed order,
// and the page inside the real frame, which sees a running player by its
// window class on every activation.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "ui/SummaryPage.h"
#include "ui/WizardMessages.h"

namespace {

// Every key's text is its last path segment in brackets; the two templates
// show where their argument goes.
// The summary appends each text before it asks for the next.
const char* bracketText(const char* key) {
    static std::string text;
    std::string name = key;
    name = name.substr(name.rfind('/') + 1);
    if (name == "install_language" || name == "installation_dir") name += "=%s";
    text = "[" + name + "]";
    return text.c_str();
}

TEST(ComposeSummary, TextsInTheirFixedOrder) {
    struct Case {
        const char* name;
        SummaryFacts facts;
        const char* summary;
    } cases[] = {
        {"Nothing chosen",
         {"English", false, false, "C:\\Apps\\Lyrenta", false, 0, 0},
         "[install_language=English][installation]"
         "[installation_dir=C:\\Apps\\Lyrenta][filetype_registration]"
         "[shortcuts]"},
        // The list order is not the bits' order: Ogg after MPEG.
        {"Ogg and MPEG",
         {"Deutsch", false, false, "D:\\", false, 0x1001, ShortcutDesktop},
         "[install_language=Deutsch][installation][installation_dir=D:\\]"
         "[filetype_registration][register_mpeg][register_ogg][shortcuts]"
         "[shortcut_desktop]"},
        {"Everything",
         {"English", true, true, "C:\\L", true, 0x187F, 0x7},
         "[install_language=English][close_lyrenta][close_quickstart]"
         "[installation][installation_dir=C:\\L][wma_support]"
         "[filetype_registration][register_mpeg][register_wav][register_ogg]"
         "[register_modz][register_cda][autoplay_cds][register_wma]"
         "[register_pls][register_saf][shortcuts][shortcut_startmenu]"
         "[shortcut_desktop][shortcut_quicklaunch]"},
        // A destination with a percent sign is shown as it is.
        {"Percent in the folder",
         {"English", false, false, "C:\\100%s%d", false, 0, 0},
         "[install_language=English][installation]"
         "[installation_dir=C:\\100%s%d][filetype_registration][shortcuts]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(composeSummary(c.facts, bracketText), c.summary);
    }
}

// Long translations are shown whole; nothing is cut at a fixed size.
TEST(ComposeSummary, GrowsWithTheTexts) {
    const std::string line(3000, 'x');
    SummaryFacts facts;
    facts.fileTypeMask = 0x1FFF;
    facts.shortcutMask = 0x7;
    std::string summary = composeSummary(facts, [&](const char* key) {
        return std::string(key) == "installer/screen6/shortcut_quicklaunch"
                   ? "<last>"
                   : line.c_str();
    });
    EXPECT_EQ(summary.size(), 16 * line.size() + 6);
    EXPECT_EQ(summary.substr(summary.size() - 6), "<last>");
}

// A stand-in for the running player: a top-level window of its class.
class StandInPlayer {
public:
    StandInPlayer() {
        WNDCLASSA type = {};
        type.lpfnWndProc = DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = PlayerWindowClass;
        RegisterClassA(&type);
        window_ =
            CreateWindowA(PlayerWindowClass, "Lyrenta", WS_POPUP, 0, 0, 10, 10,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~StandInPlayer() { quit(); }
    void quit() {
        if (window_ != nullptr) DestroyWindow(window_);
        window_ = nullptr;
    }
    bool running() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};

using SummaryPageTest = WizardTest;

TEST_F(SummaryPageTest, ShowsTheChoicesAndARunningPlayerEachTime) {
    StandInPlayer player;
    ASSERT_TRUE(player.running());
    choices_.fileTypeMask = FileTypeMpeg | FileTypeOgg;
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageDestination));
    HWND shortcuts = pageItem(PageDestination, IDC_DESTINATION_SHORTCUTS);
    for (int row = 0; row < 3; ++row) tickRow(shortcuts, row, false);
    ASSERT_TRUE(walkTo(PageSummary));
    EXPECT_EQ(choices_.shortcutMask, 0u);
    HWND summary = pageItem(PageSummary, IDC_SUMMARY_TEXT);
    const std::string destination = choices_.installDir;
    const std::string head =
        "Language:\r\n\tEnglish\r\n"
        "\r\nLyrenta is running and will be closed first.\r\n";
    const std::string rest =
        "\r\nInstallation:\r\n\tFolder: " + destination +
        "\r\n\tWindows Media Audio support\r\n"
        "\r\nFile types for Lyrenta:\r\n"
        "\tMPEG audio (MP3, MP2, MP1)\r\n\tOgg Vorbis (OGG)\r\n"
        "\r\nShortcuts:\r\n";
    EXPECT_EQ(textOf(summary), head + rest);

    // The player has gone when the user comes back to the page.
    player.quit();
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    ASSERT_EQ(pageOnShow(), PageSummary);
    EXPECT_EQ(textOf(summary), "Language:\r\n\tEnglish\r\n" + rest);
}

}  // namespace
