/*
 * Packs the sample language files from disk into an in-memory package and checks their contents
 * through the catalogue. The fixture reads the files, builds the package and lets the catalogue
 * discover them before each test body runs. Most tests then select one language after another and
 * look up keys, and others check the raw bytes. The selected language is state within the
 * catalogue, so each lookup depends on the last selectLanguage call.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/Keys.h"
#include "lang/PackageLanguageCatalog.h"
#include "lang/TextTemplate.h"
#include "tests/unit/lang/LangTestSupport.h"
#include "package/WizardEntries.h"
#include "xml/XmlElement.h"

// The carried language files, read by the setup's own catalogue: they must
// offer their five languages, define the installer's keys and give the
// summary page the layout it builds from.
namespace {

// Reads a file below the sample directory, whose parent is LYRENTA_SOURCE_DIR or, if that is
// unset, the working directory. A file that cannot be opened gives an empty string rather than an
// error, which is why callers test for emptiness. Binary mode keeps CR and LF as they are on disk,
// which the line-ending test relies on.
std::string readSample(const std::string& relative) {
    const char* root = std::getenv("LYRENTA_SOURCE_DIR");
    std::string path =
        std::string(root != nullptr ? root : ".") + "/sample/" + relative;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files and Languages run in parallel. The package is built in the order of Files and the
// catalogue lists languages in package order, so a language added to one array belongs at the same
// place in the other.
const char* const Files[] = {"english", "deutsch", "dansk", "magyar", "srpski"};
const char* const Languages[] = {"English", "Deutsch", "Dansk", "Magyar",
                                 "Srpski"};

// The members must stay in this order: the catalogue is built from the package and the boxes, and
// C++ initialises members in the order they are declared, whatever the initialiser list says. Each
// test gets a fresh fixture, so a selection or box from one test does not reach the next.
class SampleCataloguesTest : public ::testing::Test {
protected:
    // Static because the constructor calls it before any member exists. The entry name has a
    // leading slash and the path on disk has none: "/files/system/dansk.lng" is read from
    // "sample/files/system/dansk.lng".
    static EntryList entries() {
        EntryList out;
        for (const char* file : Files) {
            std::string name = std::string("files/system/") + file + ".lng";
            out.push_back({"/" + name, readSample(name)});
        }
        return out;
    }

    SampleCataloguesTest()
        : package_(entries()), catalog_(package_.archive(), boxes_) {}

    // Whether the chosen translation itself has the key.
    bool defines(const char* key) const {
        // Passing false makes lookup return null for a missing key instead of the key itself. The
        // second test searches the item elements directly, so an item that is present counts as
        // defined even where lookup gives null.
        return catalog_.lookup(key, false) != nullptr ||
               catalog_.chosenTranslation()->findChildWhere(
                   LangElementItem, LangAttributeName, key, 0) != nullptr;
    }

    TestPackage package_;
    RecordingBoxes boxes_;
    PackageLanguageCatalog catalog_;
};

TEST_F(SampleCataloguesTest, OfferFiveLanguagesWithoutBoxes) {
    std::vector<std::string> names;
    catalog_.languageNames(&names);
    EXPECT_EQ(
        std::vector<std::string>(std::begin(Languages), std::end(Languages)),
        names);
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(SampleCataloguesTest, AreCrlfAnsiTextDeclaringTheLineBreak) {
    for (const auto& entry : entries()) {
        SCOPED_TRACE(entry.first);
        const std::string& text = entry.second;
        ASSERT_FALSE(text.empty());
        // Position 0 means the declaration must open the file, not merely occur in it.
        EXPECT_EQ(0u, text.find("<!ENTITY nl \"&#0d;\"!>\r\n"));
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                // The test for i > 0 keeps a LF in the first byte from reading before the text.
                // The ASSERT ends the test at the first bare LF, which avoids one failure per
                // line.
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
            }
        }
        EXPECT_EQ(std::string::npos, text.find("\xEF\xBB\xBF")) << "UTF-8";
    }
}

TEST_F(SampleCataloguesTest, DefineEveryKeyButTheDocumentedGaps) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        ASSERT_EQ(0, catalog_.selectLanguage(language));
        for (const CatalogueKey& entry : catalogueKeys) {
            bool expected = true;
            // Missing from all five languages. The comparison below works both ways, so defining
            // the key in a file fails the test until this exception is removed.
            if (std::strcmp(entry.key, KeyScreen7InstallingIt) == 0) {
                expected = false;
            } else if (std::strcmp(entry.key, KeyUrlHelp) == 0) {
                // Only the German file carries this key.
                expected = std::strcmp(language, "Deutsch") == 0;
            }
            EXPECT_EQ(expected, defines(entry.key)) << entry.key;
            const char* text = catalog_.lookup(entry.key, false);
            if (entry.arguments > 0) {
                // A null result means the text has no fault: it holds as many %s as the key takes
                // arguments and no other conversion.
                EXPECT_EQ(nullptr, templateFault(text, entry.arguments))
                    << entry.key;
            }
        }
    }
}

// The summary page only concatenates: headings come after an empty line,
// detail lines begin with a tab, and every text ends with CRLF.
TEST_F(SampleCataloguesTest, SummaryTextsCarryTheirLayout) {
    const char* const headings[] = {
        KeyScreen6Installation, KeyScreen6FileTypeRegistration,
        KeyScreen6Shortcuts, KeyScreen6CloseLyrenta, KeyScreen6CloseQuickStart};
    const char* const details[] = {
        KeyScreen6InstallationDir, KeyScreen6WmaSupport,
        KeyScreen6RegisterMpeg,    KeyScreen6RegisterWav,
        KeyScreen6RegisterOgg,     KeyScreen6RegisterMod,
        KeyScreen6RegisterCda,     KeyScreen6AutoplayCds,
        KeyScreen6RegisterWma,     KeyScreen6RegisterPls,
        KeyScreen6RegisterSaf,     KeyScreen6ShortcutStartMenu,
        KeyScreen6ShortcutDesktop, KeyScreen6ShortcutQuickLaunch};
    // Accepts exactly one CR before the final LF: "a\r\n" passes, "a\r\r\n" fails. A text that is
    // just "\r\n" passes, and the size test keeps the third-last index in range.
    auto endsInCrlf = [](const std::string& t) {
        return t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0 &&
               (t.size() < 3 || t[t.size() - 3] != '\r');
    };
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        ASSERT_EQ(0, catalog_.selectLanguage(language));
        for (const char* key : headings) {
            std::string text = catalog_.lookup(key, false);
            EXPECT_EQ(0u, text.find("\r\n")) << key;
            // Index 2 is the first character after the leading CRLF; a tab there would make the
            // heading look like a detail line.
            EXPECT_NE('\t', text[2]) << key;
            EXPECT_TRUE(endsInCrlf(text)) << key;
        }
        for (const char* key : details) {
            std::string text = catalog_.lookup(key, false);
            EXPECT_EQ('\t', text[0]) << key;
            EXPECT_TRUE(endsInCrlf(text)) << key;
        }
        std::string first = catalog_.lookup(KeyScreen6InstallLanguage, false);
        // This text opens the page, so it has no empty line before it. It holds its heading and
        // its detail line in one, with the language name filled in at %s after the tab.
        EXPECT_NE('\r', first[0]);
        EXPECT_NE(std::string::npos, first.find("\r\n\t%s\r\n"));
    }
}

TEST_F(SampleCataloguesTest, KeepTheirLanguagesSpecialCases) {
    ASSERT_EQ(0, catalog_.selectLanguage("Deutsch"));
    // The literal is split because c is a hexadecimal digit: written together, the escape would
    // take in the following c as well. \xFC is the single ANSI byte for u with umlaut.
    EXPECT_STREQ(
        "< &Zur\xFC"
        "ck",
        catalog_.lookup(KeyMainPrev, true));
    EXPECT_STRNE("", catalog_.lookup(KeyUrlHelp, false));
    // Messages break their lines with the declared entity: a CR alone.
    std::string quit = catalog_.lookup(KeyQuitQuery, false);
    EXPECT_NE(std::string::npos, quit.find('\r'));
    EXPECT_EQ(std::string::npos, quit.find('\n'));
    // The package holds only the five .lng files, so the help and licence names expected in this
    // test come without such entries being present in it.
    EXPECT_EQ("/files/help_de/01.htm",
              catalog_.helpPath(EntryHelpPageTemplate));

    ASSERT_EQ(0, catalog_.selectLanguage("Magyar"));
    EXPECT_EQ("/files/help/01.htm", catalog_.helpPath(EntryHelpPageTemplate));
    EXPECT_STREQ("/res/license_magyar", catalog_.licenseEntryName());
    ASSERT_EQ(0, catalog_.selectLanguage("Srpski"));
    // For Srpski the catalogue gives the fallback licence, whereas Magyar gets one of its own.
    EXPECT_STREQ(FallbackLicenseEntry, catalog_.licenseEntryName());
    EXPECT_EQ("/files/help_en/01.htm",
              catalog_.helpPath(EntryHelpPageTemplate));

    ASSERT_EQ(0, catalog_.selectLanguage("English"));
    EXPECT_STREQ("&Next >", catalog_.lookup(KeyMainNext, true));
    EXPECT_STREQ("Installing File: %s",
                 catalog_.lookup(KeyScreen7InstallingFile, true));
    // EXPECT_EQ on C strings compares addresses, so for a missing key lookup must hand back the
    // very pointer it was given, not a copy.
    EXPECT_EQ(KeyUrlHelp, catalog_.lookup(KeyUrlHelp, true));
}

TEST_F(SampleCataloguesTest, NamedLicencesAndHelpPagesAreCarried) {
    for (const char* file :
         {"res/license_english", "res/license_deutsch", "res/license_dansk",
          "res/license_magyar", "files/help_en/01.htm", "files/help_de/01.htm",
          "files/images/doclogo.jpg"}) {
        // Empty stands for both a missing file and one without content.
        std::string content = readSample(file);
        EXPECT_FALSE(content.empty()) << file;
    }
}

// Alt with a letter reaches one button or box of the page on show: two
// texts shown together that underline the same letter would leave the
// second out of reach. The frame's buttons are on show with every page.
TEST_F(SampleCataloguesTest, UnderlinedLettersAreUniqueOnEachPage) {
    const std::vector<const char*> frame = {KeyMainNext, KeyMainPrev,
                                            KeyMainHelp, KeyMainClose};
    const std::vector<std::vector<const char*>> pages = {
        {KeyScreen2Part2},
        {KeyScreen3Browse},
        {KeyScreen5ConnectModem, KeyScreen5ConnectLan,
         KeyScreen5ConnectNotAtAll, KeyScreen5UseProxy,
         KeyScreen5ProxySecurity},
        // Only Help and Finished are left beside the finish page's boxes.
        {KeyScreen8RunLyrenta, KeyScreen8ShowInfo, KeyScreen8DefaultApps,
         KeyMainFinished},
    };
    for (const char* language :
         {"English", "Deutsch", "Dansk", "Magyar", "Srpski"}) {
        SCOPED_TRACE(language);
        ASSERT_EQ(0, catalog_.selectLanguage(language));
        for (size_t index = 0; index < pages.size(); ++index) {
            std::vector<const char*> shown = pages[index];
            // Only the last page drops Next, Prev and Close, so the finish page must stay last in
            // pages. Indexes 0 to 2 get all four frame buttons, index 3 gets Help alone.
            if (index + 1 < pages.size())
                shown.insert(shown.end(), frame.begin(), frame.end());
            else
                shown.push_back(KeyMainHelp);
            std::string letters;
            for (const char* key : shown) {
                const std::string text = catalog_.lookup(key, true);
                // The character after the first & is the underlined one: "&Next >" gives N. A text
                // without a mark fails, as does one that ends in it.
                const size_t mark = text.find('&');
                ASSERT_NE(std::string::npos, mark) << key << ": " << text;
                ASSERT_LT(mark + 1, text.size()) << key;
                // Upper case makes "&n" and "&N" collide. The cast is needed because ANSI letters
                // above 0x7F can be negative as char, which toupper does not accept.
                const char letter = char(
                    std::toupper(static_cast<unsigned char>(text[mark + 1])));
                EXPECT_EQ(std::string::npos, letters.find(letter))
                    << key << ": " << text << " repeats " << letter;
                letters += letter;
            }
        }
    }
}

}  // namespace
