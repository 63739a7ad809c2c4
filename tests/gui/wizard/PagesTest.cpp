// The language, welcome and licence pages inside the real frame: the
// language list and its preselection, live re-translation (up to the
// summary), the build date, the licence tick gating Next, and the portal
// link.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/LanguageSelection.h"
#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "install/SetupContext.h"
#include "tests/gui/support/GdiCount.h"
#include "ui/Dpi.h"
#include "ui/WelcomePage.h"

namespace {

using LanguagePageTest = WizardTest;

// Reads a list box in display order, so a comparison with the result also checks the sorting. A
// failed LB_GETCOUNT gives LB_ERR (-1), the loop never runs and the result is empty.
std::vector<std::string> listEntries(HWND list) {
    std::vector<std::string> entries;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT is given no buffer size, so an entry must fit in 255 characters and the
        // terminator.
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, i, LPARAM(text));
        entries.push_back(text);
    }
    return entries;
}

std::string selectedEntry(HWND list) {
    LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return "<none>";
    char text[256] = {};
    SendMessageA(list, LB_GETTEXT, index, LPARAM(text));
    return text;
}

// Each case goes through a whole wizard: the name is stored first, since the frame reads its
// preselection and texts while it is made.
TEST_F(LanguagePageTest, StoredLanguageDecidesSelectionAndTexts) {
    struct Case {
        const char* stored;
        // In the list's own spelling, which may differ from the stored one: "deutsch" selects
        // "Deutsch".
        const char* selected;
        const char* group;  // the page's own text
        const char* title;
        // True when the list gains a fourth entry, whose text is then the one in `selected`.
        bool extraEntry;
    } cases[] = {
        {"Deutsch", "Deutsch", "In welcher Sprache installieren?",
         "Lyrenta-Installation", false},
        {"deutsch", "Deutsch", "In welcher Sprache installieren?",
         "Lyrenta-Installation", false},
        // The list's prefix search finds the entry; the catalogue matches
        // whole names, so the texts stay English.
        {"Deu", "Deutsch", "Install in which language?", "Lyrenta Installer",
         false},
        {"Klingon", "User-installed language (Klingon)",
         "Install in which language?", "Lyrenta Installer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        startWithStoredLanguage(c.stored);
        ASSERT_NE(createFrame(), nullptr);
        HWND list = pageItem(PageLanguage, IDC_LANGUAGE_LIST);
        std::vector<std::string> expected = {"Dansk", "Deutsch", "English"};
        // Appending keeps the expected order, because "User-installed..." sorts after "English".
        if (c.extraEntry) expected.push_back(c.selected);
        EXPECT_EQ(listEntries(list), expected);  // sorted
        EXPECT_EQ(selectedEntry(list), c.selected);
        EXPECT_EQ(textOf(pageItem(PageLanguage, IDC_LANGUAGE_GROUP)), c.group);
        EXPECT_EQ(textOf(frame()), c.title);
        EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
        EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
        // The preselection must not rewrite the choice: for the stored "deutsch" it stays in lower
        // case although the list shows "Deutsch". EXPECT_STREQ compares the characters, not the
        // pointers.
        EXPECT_STREQ(languageChoice, c.stored);
        // The wizard of this case has to go before the next round stores another language and
        // makes a new frame.
        frame_.reset();
    }
}

// With nothing selected, Help is the one button enabled of the four looked at here. A pick frees
// Next, and leaving the language page frees Previous and Cancel.
TEST_F(LanguagePageTest, FirstInstallationWaitsForAPick) {
    startWithStoredLanguage("");
    ASSERT_NE(createFrame(), nullptr);
    HWND list = pageItem(PageLanguage, IDC_LANGUAGE_LIST);
    EXPECT_EQ(selectedEntry(list), "<none>");
    EXPECT_EQ(textOf(frame()), "Lyrenta Installer");
    EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_FALSE(enabled(button(IDC_FRAME_PREVIOUS)));
    EXPECT_FALSE(enabled(button(IDC_FRAME_CANCEL)));
    EXPECT_TRUE(enabled(button(IDC_FRAME_HELP)));

    ASSERT_TRUE(pickLanguage("English"));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    // The pick alone does not enable Cancel; that comes with the welcome page below.
    EXPECT_FALSE(enabled(button(IDC_FRAME_CANCEL)));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageWelcome);
    EXPECT_TRUE(enabled(button(IDC_FRAME_PREVIOUS)));
    EXPECT_TRUE(enabled(button(IDC_FRAME_CANCEL)));
    EXPECT_STREQ(languageChoice, "English");
}

// Goes to the welcome page in German, back, and there again in English, so the second visit shows
// that a page already filled once is filled anew.
TEST_F(LanguagePageTest, PickRetitlesTheFrameAndReachesLaterPages) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(pickLanguage("Deutsch"));
    EXPECT_STREQ(languageChoice, "Deutsch");
    EXPECT_STREQ(setup_->catalog.get()->currentLanguageName(), "Deutsch");
    EXPECT_EQ(textOf(frame()), "Lyrenta-Installation");
    EXPECT_EQ(textOf(button(IDC_FRAME_NEXT)), "&Weiter >");
    // The literal is cut after \xfc because a hex escape takes in every hex digit that follows:
    // the "c" of "ck" would become part of the number.
    EXPECT_EQ(textOf(button(IDC_FRAME_PREVIOUS)),
              "< &Zur\xfc"
              "ck");
    EXPECT_EQ(textOf(button(IDC_FRAME_CANCEL)), "&Abbrechen");
    EXPECT_EQ(textOf(button(IDC_FRAME_HELP)), "&Hilfe");
    EXPECT_EQ(textOf(button(IDC_FRAME_FINISHED)), "&Fertig");
    EXPECT_EQ(textOf(pageItem(PageLanguage, IDC_LANGUAGE_GROUP)),
              catalogText(setup_->catalog.get(), KeyScreen0Part1));

    ASSERT_TRUE(walkTo(PageWelcome));
    EXPECT_EQ(textOf(pageItem(PageWelcome, IDC_WELCOME_PART1)),
              catalogText(setup_->catalog.get(), KeyScreen1Part1));
    // Kept as a copy, since the control's text is replaced when the page is shown in English.
    const std::string germanWelcome =
        textOf(pageItem(PageWelcome, IDC_WELCOME_PART1));

    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    ASSERT_TRUE(pickLanguage("English"));
    EXPECT_EQ(textOf(button(IDC_FRAME_NEXT)), "&Next >");
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    // Comparing with the catalogue alone would also pass if both languages had the same text; this
    // shows that the text really changed.
    EXPECT_NE(textOf(pageItem(PageWelcome, IDC_WELCOME_PART1)), germanWelcome);
    EXPECT_EQ(textOf(pageItem(PageWelcome, IDC_WELCOME_PART1)),
              catalogText(setup_->catalog.get(), KeyScreen1Part1));
}

// The entry's label is not the name: picking "User-installed language (Klingon)" has to store
// "Klingon". Deutsch is picked first so that texts left alone can be told from texts put back to
// English.
TEST_F(LanguagePageTest, PickingTheUserInstalledEntryKeepsTheStoredName) {
    startWithStoredLanguage("Klingon");
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(pickLanguage("Deutsch"));
    ASSERT_TRUE(pickLanguage("User-installed language (Klingon)"));
    EXPECT_STREQ(languageChoice, "Klingon");
    // No language of that name: the texts stay as they were.
    EXPECT_EQ(textOf(frame()), "Lyrenta-Installation");
}

TEST_F(LanguagePageTest, ShowsTheBuildDateOnOneLine) {
    ASSERT_NE(createFrame(), nullptr);
    EXPECT_EQ(textOf(pageItem(PageLanguage, IDC_LANGUAGE_DATE)),
              TestBuildDateShown);
    // The first wizard ends before the context it was made with is changed.
    frame_.reset();

    // A second setup without a build date, local to this test. The frame made with it must end,
    // and context_ get the fixture's setup back, before this object goes out of scope.
    TestSetup undated;
    ASSERT_TRUE(undated.make("", false));
    undated.putInto(context_);
    startWithStoredLanguage("English");
    ASSERT_NE(createFrame(), nullptr);
    EXPECT_EQ(textOf(pageItem(PageLanguage, IDC_LANGUAGE_DATE)), "");
    frame_.reset();
    setup_->putInto(context_);
}

using LicensePageTest = WizardTest;

TEST_F(LicensePageTest, TheTickGatesNextAndSurvivesALanguageChange) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageLicense));
    // The handle is used through the whole test, across the page changes: the pages are hidden and
    // shown again, not made anew.
    HWND agree = pageItem(PageLicense, IDC_LICENSE_AGREE);
    EXPECT_EQ(textOf(pageItem(PageLicense, IDC_LICENSE_TEXT)),
              sampleFile("/res/license_english"));
    EXPECT_EQ(textOf(agree),
              catalogText(setup_->catalog.get(), KeyScreen2Part2));
    EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_TRUE(enabled(button(IDC_FRAME_PREVIOUS)));

    // BM_CLICK toggles the box and notifies the page as a mouse click would. BM_SETCHECK would
    // change the tick without the notification that updates Next.
    SendMessageA(agree, BM_CLICK, 0, 0);
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    SendMessageA(agree, BM_CLICK, 0, 0);
    EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
    // The helper reports false for the disabled button, and the page on show must not have
    // changed.
    EXPECT_FALSE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageLicense);
    // The third click leaves the box ticked (on, off, on), which is the state that has to survive
    // the way back and the change of language.
    SendMessageA(agree, BM_CLICK, 0, 0);

    // Back to the language page and forward again in German.
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    // Two steps back: from the licence to the welcome page, then to the language page.
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    ASSERT_TRUE(pickLanguage("Deutsch"));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageLicense);
    EXPECT_EQ(textOf(pageItem(PageLicense, IDC_LICENSE_TEXT)),
              sampleFile("/res/license_deutsch"));
    EXPECT_EQ(IsDlgButtonChecked(page(PageLicense), IDC_LICENSE_AGREE),
              UINT(BST_CHECKED));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));

    // Leaving backwards unticked still leaves Next enabled for the page
    // before.
    SendMessageA(agree, BM_CLICK, 0, 0);
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
}

// The licence page is shown in English first, so that there is a previous text to keep when the
// Danish lookup finds none.
TEST_F(LicensePageTest, ALanguageWithoutLicenceEntryKeepsThePreviousText) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageLicense));
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    // The test package carries no Danish licence.
    ASSERT_TRUE(pickLanguage("Dansk"));
    ASSERT_TRUE(walkTo(PageLicense));
    EXPECT_EQ(textOf(pageItem(PageLicense, IDC_LICENSE_TEXT)),
              sampleFile("/res/license_english"));
}

using WelcomePageTest = WizardTest;

// The registered browser for the tests.
struct BrowserRegistration {
    // Set up with the struct, before a command can be written. The test asserts ok() first, so a
    // failed redirection ends it before it writes under HKEY_CLASSES_ROOT.
    RedirectedRoot classes{HKEY_CLASSES_ROOT, "hkcr"};
    bool registerCommand(const char* command) {
        return writeRegistryString(HKEY_CLASSES_ROOT,
                                   "http\\shell\\open\\command", "", command);
    }
};

// The registered command line is taken apart: the quoted path becomes the file to start, and the
// address alone the parameters. The switches -osint and -url and the "%1" are not passed on.
TEST_F(WelcomePageTest, PortalLinkOpensThePortalInTheShownLanguage) {
    BrowserRegistration browser;
    ASSERT_TRUE(browser.classes.ok());
    ASSERT_TRUE(browser.registerCommand(
        "\"C:\\Program Files\\Web Browser\\browser.exe\" -osint -url \"%1\""));
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(pickLanguage("Deutsch"));
    ASSERT_TRUE(walkTo(PageWelcome));
    HWND link = pageItem(PageWelcome, IDC_WELCOME_PORTAL_LINK);
    SendMessageA(link, BM_CLICK, 0, 0);
    pump(5);
    ASSERT_EQ(shell_->started.size(), 1u);
    EXPECT_EQ(shell_->started[0].verb, "open");
    EXPECT_EQ(shell_->started[0].file,
              "C:\\Program Files\\Web Browser\\browser.exe");
    EXPECT_EQ(
        shell_->started[0].parameters,
        std::string(catalogText(setup_->catalog.get(), KeyUrlNuvexNetwork)) +
            "&language=Deutsch");
    EXPECT_EQ(shell_->started[0].show, SW_SHOWDEFAULT);
}

// Needs no frame, as the address is made from the catalogue and the current choice. The stored
// "deutsch" goes into it as it is, not as the list's "Deutsch".
TEST_F(WelcomePageTest, PortalAddressFollowsTheSelectedSpelling) {
    startWithStoredLanguage("deutsch");
    EXPECT_EQ(
        WelcomePage::portalAddress(setup_->catalog.get()),
        std::string(catalogText(setup_->catalog.get(), KeyUrlNuvexNetwork)) +
            "&language=deutsch");
}

// The link drawn into a white bitmap of its size, as the dialog asks for
// it; returns the count of red and blue pixels.
struct LinkColours {
    int red = 0;
    int blue = 0;
};

// Plays the dialog's part for an owner-drawn button: it hands the page a DRAWITEMSTRUCT with a
// memory DC, then counts the pixels. The caller needs no visible window, and `pressed` reaches the
// page only through itemState.
LinkColours drawPortalLink(HWND page, HWND link, bool pressed) {
    RECT area;
    GetClientRect(link, &area);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, not from `dc`: a new memory DC holds a monochrome bitmap, and one
    // compatible with it could show neither red nor blue.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A new bitmap's content is undefined; white counts as neither colour.
    PatBlt(dc, 0, 0, area.right, area.bottom, WHITENESS);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = IDC_WELCOME_PORTAL_LINK;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = pressed ? ODS_SELECTED : 0;
    draw.hwndItem = link;
    draw.hDC = dc;
    draw.rcItem = area;
    // An owner-drawn control's parent does the drawing, so the message goes to the page, not the
    // link. SendMessage returns after the drawing, so `draw` and the DC live long enough.
    SendMessageA(page, WM_DRAWITEM, IDC_WELCOME_PORTAL_LINK, LPARAM(&draw));
    LinkColours colours;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x) {
            COLORREF pixel = GetPixel(dc, x, y);
            // Each comparison adds 0 or 1. Only the pure colours count; edge pixels blended by
            // font smoothing are left out.
            colours.red += pixel == RGB(255, 0, 0);
            colours.blue += pixel == RGB(0, 0, 255);
        }
    // The bitmap must be out of the DC before it can be deleted. A bitmap or DC left over here
    // would also spoil the GDI counts of the tests below.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colours;
}

TEST_F(WelcomePageTest, PortalLinkIsBlueAndRedWhilePressed) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageWelcome));
    HWND link = pageItem(PageWelcome, IDC_WELCOME_PORTAL_LINK);
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "released");
        const LinkColours colours =
            drawPortalLink(page(PageWelcome), link, pressed);
        // Both counts matter: the expected colour must appear and the other be wholly absent, so a
        // link drawn partly in each fails.
        EXPECT_GT(pressed ? colours.red : colours.blue, 0);
        EXPECT_EQ(pressed ? colours.blue : colours.red, 0);
    }
}

// The link's font is made once for the page: drawing it again and again
// leaves no GDI object behind.
TEST_F(WelcomePageTest, RedrawingThePortalLinkDoesNotGrowTheGdiObjects) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageWelcome));
    HWND link = pageItem(PageWelcome, IDC_WELCOME_PORTAL_LINK);
    // One drawing before the first reading, so that whatever the page makes on first use is
    // already in the count.
    drawPortalLink(page(PageWelcome), link, false);
    const GdiReading before = readGdiObjects();
    // Even rounds draw the link pressed and odd ones released, 20 of each, so both ways of drawing
    // are covered.
    for (int i = 0; i < 40; ++i)
        drawPortalLink(page(PageWelcome), link, i % 2 == 0);
    const GdiReading after = readGdiObjects();
    EXPECT_EQ(after, before)
        << before.describe() << ", then " << after.describe();
}

// A window moved to a monitor of another DPI makes its fonts and the
// logo's copy again; the ones made for the earlier DPI go.
TEST_F(WelcomePageTest, DpiChangesLeaveNoGdiObjectBehind) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageWelcome));
    // Tells the frame's children and their children of a DPI change. The handles are gathered
    // before any message is sent, so a handler that changes the window order cannot disturb the
    // walk.
    auto notify = [this] {
        std::vector<HWND> windows;
        for (HWND child = GetWindow(frame(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            windows.push_back(child);
            for (HWND grandchild = GetWindow(child, GW_CHILD);
                 grandchild != nullptr;
                 grandchild = GetWindow(grandchild, GW_HWNDNEXT))
                windows.push_back(grandchild);
        }
        for (HWND window : windows)
            SendMessageA(window, WM_DPICHANGED_AFTERPARENT, 0, 0);
        pump(10);
    };
    // The first round may replace objects made when the windows were created; the count is taken
    // after it, and the 20 rounds that follow must leave it unchanged.
    notify();
    const GdiReading before = readGdiObjects();
    for (int i = 0; i < 20; ++i) notify();
    const GdiReading after = readGdiObjects();
    EXPECT_EQ(after, before)
        << before.describe() << ", then " << after.describe();
}

// The frame made every page while English was on; a pick on the language
// page reaches the later pages' texts, rows and summary when they are
// shown.
TEST_F(LanguagePageTest, PickReachesTheMiddlePagesTextsAndRows) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(pickLanguage("Deutsch"));
    ASSERT_TRUE(walkTo(PageDestination));
    EXPECT_EQ(textOf(pageItem(PageDestination, IDC_DESTINATION_DIR_GROUP)),
              "Lyrenta in diesen Ordner installieren:");
    // Row 0 stands for the list: its "[x] " shows the tick, the rest is the translated label.
    EXPECT_EQ(
        checkListRows(pageItem(PageDestination, IDC_DESTINATION_SHORTCUTS))[0],
        "[x] Programmgruppe im Startmen\xfc");

    ASSERT_TRUE(walkTo(PageFileTypes));
    EXPECT_EQ(checkListRows(pageItem(PageFileTypes, IDC_FILETYPES_LIST))[0],
              "[x] MPEG-Audio (MP3, MP2, MP1)");
    EXPECT_EQ(textOf(pageItem(PageFileTypes, IDC_FILETYPES_DESCRIPTION)),
              "W\xe4hlen Sie einen Dateityp, um zu sehen, was er ist.");

    ASSERT_TRUE(walkTo(PageConnection));
    EXPECT_EQ(textOf(pageItem(PageConnection, IDC_CONNECTION_NONE)),
              "Er hat &keine Internetverbindung");

    ASSERT_TRUE(walkTo(PageSummary));
    const std::string summary = textOf(pageItem(PageSummary, IDC_SUMMARY_TEXT));
    // The first 20 characters are the whole first entry: "Sprache:" 8, the line break 2, the tab
    // 1, "Deutsch" 7 and the line break 2. A shorter summary makes substr return less, and the
    // comparison fails without an exception.
    EXPECT_EQ(summary.substr(0, 20), "Sprache:\r\n\tDeutsch\r\n");
}

}  // namespace
