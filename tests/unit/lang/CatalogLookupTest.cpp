/*
 * Checks how a language catalogue answers: an item's text from the chosen translation, then from
 * the fallback, and last the key itself. Most tests build language files as strings, put them into
 * a TestPackage and let a PackageLanguageCatalog select from its archive, with RecordingBoxes
 * taking the place of real message boxes. Selection has to come before lookup, because the current
 * name, the help path and the licence entry depend on the translation in use. The last test works
 * on a file on disk and rewrites it between loads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/PackageLanguageCatalog.h"
#include "tests/unit/lang/LangTestSupport.h"
#include "package/WizardEntries.h"

namespace {

// Each key that the German file holds without a text has one here, so a lookup that wrongly went
// on to the fallback would return visible English words.
const std::string EnglishFile = languageFile(
    "English",
    "<help>help_en</help><license>/res/license_english</license>\r\n" +
        item("k/text", "english text") + item("k/empty", "english empty") +
        item("k/null", "english null") + item("k/fallback", "from english") +
        item("k/dup", "english dup"));

// Holds the awkward items: an empty text, an element without content, a key given twice and a key
// in capitals. k/fallback is left out on purpose, so that it can be found in the English file
// alone.
const std::string GermanFile = languageFile(
    "Deutsch",
    "<help>help_de</help><license>/res/license_deutsch</license>\r\n" +
        item("k/text", "deutscher Text") + item("k/empty", "") +
        "<item name=\"k/null\"/>\r\n" + item("k/dup", "erste") +
        item("k/dup", "zweite") + item("K/Case", "gross") +
        item("k/lines", "\tZeile&nl;zwei\r\n") +
        item("k/umlaut", "&auml;&#41;&amp;"));

// The language files as a package carries them, with the chosen and the
// fallback translation selected as start-up does.
class CatalogLookupTest : public ::testing::Test {
protected:
    CatalogLookupTest()
        : package_({{"/files/system/english.lng", EnglishFile},
                    {"/files/system/deutsch.lng", GermanFile}}),
          catalog_(package_.archive(), boxes_) {}

    void SetUp() override {
        // 0 means success. The names are given in small letters although the files say "Deutsch"
        // and "English", so the set-up already depends on matching that ignores case.
        ASSERT_EQ(0, catalog_.selectLanguage("deutsch"));
        ASSERT_EQ(0, catalog_.selectFallbackLanguage("english"));
    }

    // The order of declaration matters: catalog_ is built from the two members before it, and they
    // have to outlive it.
    TestPackage package_;
    RecordingBoxes boxes_;
    PackageLanguageCatalog catalog_;
};

TEST_F(CatalogLookupTest, AnswersByTheLookupRules) {
    // Null and KeyItself are the two ways to miss: a null pointer, or the caller's own key when
    // the fallback is allowed. Null is also the answer for an item that was found but has no
    // content.
    enum Expect { Text, Null, KeyItself };
    struct Case {
        const char* key;
        bool useFallback;
        Expect expect;
        const char* text;
    } cases[] = {
        {"k/text", true, Text, "deutscher Text"},
        // A found item ends the search, even when it has no text.
        {"k/empty", true, Text, ""},
        {"k/null", true, Null, nullptr},
        {"k/fallback", true, Text, "from english"},
        {"k/fallback", false, Null, nullptr},
        {"k/missing", true, KeyItself, nullptr},
        {"k/missing", false, Null, nullptr},
        {"k/dup", true, Text, "erste"},
        {"k/case", true, Text, "gross"},
        {"K/TEXT", true, Text, "deutscher Text"},
        // Item texts are verbatim: the tab, the declared entity's carriage
        // return and the file's own CRLF all belong to the text.
        {"k/lines", true, Text, "\tZeile\rzwei\r\n"},
        {"k/umlaut", true, Text,
         "\xE4"
         "A&"},
    };
    // In the last case &#41; is expected as "A", which is 0x41, so the digits count as
    // hexadecimal. The expected text is written as two literals because "\xE4A" would be read as
    // one longer escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.useFallback ? " +fb" : " -fb"));
        const char* result = catalog_.lookup(c.key, c.useFallback);
        switch (c.expect) {
        case Text:
            // Stops before the string comparison, so that a null result is reported as such.
            ASSERT_NE(nullptr, result);
            EXPECT_STREQ(c.text, result);
            break;
        case Null: EXPECT_EQ(nullptr, result); break;
        // Compares addresses, not characters: lookup has to hand back the very pointer it was
        // given, so the result lives just as long as the caller's key.
        case KeyItself: EXPECT_EQ(c.key, result); break;
        }
    }
}

TEST_F(CatalogLookupTest, FailedSelectionKeepsTextsAndName) {
    // An unknown name and an empty one are refused alike, and the checks below show that the
    // German translation stays selected.
    EXPECT_EQ(TranslationUnknownLanguage, catalog_.selectLanguage("Klingon"));
    EXPECT_EQ(TranslationUnknownLanguage, catalog_.selectLanguage(""));
    EXPECT_STREQ("deutsch", catalog_.currentLanguageName());
    EXPECT_STREQ("deutscher Text", catalog_.lookup("k/text", true));

    // The name is kept as the caller spelled it, "ENGLISH", and not as the file has it. k/empty
    // now has a text because the chosen translation itself has changed.
    ASSERT_EQ(0, catalog_.selectLanguage("ENGLISH"));
    EXPECT_STREQ("ENGLISH", catalog_.currentLanguageName());
    EXPECT_STREQ("english empty", catalog_.lookup("k/empty", true));
}

TEST_F(CatalogLookupTest, HelpAndLicenceFollowTheChosenLanguage) {
    // The page path is built around the help element: "help_de" gives "/files/help_de/01.htm".
    EXPECT_EQ("/files/help_de/01.htm",
              catalog_.helpPath(EntryHelpPageTemplate));
    EXPECT_STREQ("/res/license_deutsch", catalog_.licenseEntryName());
    // The fallback has been English all along, yet the answers change only now, with the chosen
    // language.
    ASSERT_EQ(0, catalog_.selectLanguage("English"));
    EXPECT_EQ("/files/help_en/01.htm",
              catalog_.helpPath(EntryHelpPageTemplate));
    EXPECT_STREQ("/res/license_english", catalog_.licenseEntryName());
}

TEST(CatalogWithoutTranslation, AnswersKeysAndDefaults) {
    TestPackage package(EntryList{{"/readme.txt", "no language here"}});
    RecordingBoxes boxes;
    PackageLanguageCatalog catalog(package.archive(), boxes);
    const char* key = "installer/main/next";
    // Also a comparison of addresses. Without any translation the key is returned just as for a
    // missing item.
    EXPECT_EQ(key, catalog.lookup(key, true));
    EXPECT_EQ(nullptr, catalog.lookup(key, false));
    EXPECT_STREQ("", catalog.currentLanguageName());
    EXPECT_EQ("/files/help/01.htm", catalog.helpPath(EntryHelpPageTemplate));
    EXPECT_STREQ(FallbackLicenseEntry, catalog.licenseEntryName());
    // A package without language files is no error worth a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

// helpPath and licenseEntryName read the translation in use only: the
// chosen one, or the fallback one while none is chosen; a chosen
// translation without the element never borrows the fallback's.
TEST(CatalogHelpAndLicence, UseTheTranslationInUseOnly) {
    struct Case {
        const char* name;
        const char* chosenExtra;  // null: no language chosen
        const char* fallbackExtra;
        const char* helpPath;
        const char* license;
    } cases[] = {
        {"chosen has both", "<help>h_x</help><license>/res/l_x</license>",
         "<help>h_en</help><license>/res/l_en</license>", "/files/h_x/01.htm",
         "/res/l_x"},
        {"chosen has neither", "",
         "<help>h_en</help><license>/res/l_en</license>", "/files/help/01.htm",
         FallbackLicenseEntry},
        {"empty elements", "<help></help><license/>",
         "<help>h_en</help><license>/res/l_en</license>", "/files/help/01.htm",
         FallbackLicenseEntry},
        {"only the fallback loaded", nullptr,
         "<help>h_en</help><license>/res/l_en</license>", "/files/h_en/01.htm",
         "/res/l_en"},
        {"first element counts", "<help>one</help><help>two</help>", "",
         "/files/one/01.htm", FallbackLicenseEntry},
    };
    // Both files are in the package for each case; a null chosenExtra merely leaves language X
    // unselected. An empty element counts like a missing one: "<help></help>" gives the default
    // "/files/help/01.htm".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPackage package(EntryList{
            {"/e.lng", languageFile("English", c.fallbackExtra)},
            {"/x.lng", languageFile("X", c.chosenExtra ? c.chosenExtra : "")}});
        RecordingBoxes boxes;
        PackageLanguageCatalog catalog(package.archive(), boxes);
        if (c.chosenExtra != nullptr) {
            ASSERT_EQ(0, catalog.selectLanguage("X"));
        }
        ASSERT_EQ(0, catalog.selectFallbackLanguage("english"));
        EXPECT_EQ(c.helpPath, catalog.helpPath(EntryHelpPageTemplate));
        EXPECT_STREQ(c.license, catalog.licenseEntryName());
    }
}

// The base catalogue reads its files from disk, afresh on every load: a
// file that changed under it gives -2 (no longer parses) or -3 (no longer
// holds the language), and both keep the translation in use.
class DiskCatalog : public LanguageCatalog {
public:
    // Opens the base class's protected list to the test, which can then register a file under a
    // language name without a package.
    void addLanguage(const std::string& file, const char* language) {
        languages_.append(file.c_str(), language);
    }
};

TEST(DiskCatalogTest, FailedLoadsKeepTheSlots) {
    const std::string path = ::testing::TempDir() + "lang_disk_catalog.lng";
    // The temporary stream is closed at the end of the statement, so the new content is complete
    // on disk before the next selection reads it. Opening it also empties the file first.
    auto write = [&](const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    };
    {
        DiskCatalog catalog;
        catalog.addLanguage(path, "Dansk");
        write(languageFile("Dansk", item("k", "dansk")));
        ASSERT_EQ(0, catalog.selectLanguage("dansk"));
        EXPECT_STREQ("dansk", catalog.lookup("k", true));

        // The added element is never closed, so the file stops being well-formed while its Dansk
        // part is unchanged.
        write(languageFile("Dansk", item("k", "dansk")) + "<open>");
        EXPECT_EQ(TranslationUnreadable, catalog.selectLanguage("dansk"));
        // Well-formed again, but the file now holds Svenska while the catalogue still lists it
        // under Dansk.
        write(languageFile("Svenska", item("k", "svenska")));
        EXPECT_EQ(TranslationNotInFile, catalog.selectLanguage("dansk"));

        // Checked after both kinds of failure: text and name still come from the first load,
        // although the file no longer contains them.
        EXPECT_STREQ("dansk", catalog.lookup("k", true));
        EXPECT_STREQ("dansk", catalog.currentLanguageName());
    }
    // The loaded document keeps its file open until it goes.
    std::remove(path.c_str());
}

}  // namespace
