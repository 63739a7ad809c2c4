/*
 * Builds small packages in memory and checks which languages a catalogue offers from them and
 * which files it refuses. Constructing PackageLanguageCatalog runs the whole discovery, so the
 * boxes and observer records are complete as soon as the constructor returns. The recorders must
 * therefore exist before the catalogue and are read after it. Later calls to selectLanguage and
 * lookup show which file's translation was really loaded. One test needs no package and puts names
 * straight to isLanguageFileName.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/PackageLanguageCatalog.h"
#include "tests/unit/lang/LangTestSupport.h"

namespace {

// One languageRepeated call: file is the later file that lost, language is the name as that file
// spells it, and listedFile is the earlier file that keeps the language.
struct Repeat {
    std::string file;
    std::string language;
    std::string listedFile;
};

// Copies the texts it is handed into strings, so the tests can read them after the callbacks have
// returned.
class RecordingObserver : public LanguageDiscoveryObserver {
public:
    void languageFileRefused(const char* file, const char* text) override {
        // File and message are joined into one string, so a refusal can be compared with the text
        // of the matching box in a single step.
        refused.push_back(std::string(file) + ": " + text);
    }
    void languageRepeated(const char* file, const char* language,
                          const char* listedFile) override {
        repeats.push_back({file, language, listedFile});
    }
    std::vector<Repeat> repeats;
    std::vector<std::string> refused;
};

// Returns one column of the catalogue's list in listing order: the file names when files is true,
// otherwise the language names. A file that defines two languages appears twice in the file
// column.
std::vector<std::string> listed(const LanguageCatalog& catalog, bool files) {
    std::vector<std::string> out;
    const StringPairList& languages = catalog.languages();
    for (int i = 0; i < languages.count(); ++i) {
        const StringPair* pair = languages.pairAt(i);
        out.push_back(files ? pair->first.c_str() : pair->second.c_str());
    }
    return out;
}

// Broken files each give one box with the parser's message and offer
// nothing; every other language file is still offered, in package order.
TEST(DiscoveryTest, BrokenFilesShowOneBoxEachAndOthersStayOffered) {
    // notes.txt is malformed too but must give no box, because its name does not end in .lng.
    // OPEN.LNG and dansk.Lng show that the ending counts in either case, for a broken file as well
    // as for a good one.
    TestPackage package(EntryList{
        {"/files/system/english.lng", languageFile("English", "")},
        {"/files/system/broken.lng",
         "<translation>\r\n<language>Broken</language>\r\n</translatoin>"},
        {"/files/system/deutsch.lng", languageFile("Deutsch", "")},
        {"/files/system/OPEN.LNG", "<translation><language>Open</language"},
        {"/files/system/notes.txt", "<not a language file"},
        {"/files/system/dansk.Lng", languageFile("Dansk", "")},
    });
    // archive() dereferences the pointer, so a package that did not open has to stop the test
    // here.
    ASSERT_TRUE(package.isOpen());
    RecordingBoxes boxes;
    RecordingObserver observer;
    PackageLanguageCatalog catalog(package.archive(), boxes, &observer);

    // An ASSERT, since the lines below index both boxes.
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("Error loading language file '/files/system/broken.lng'",
              boxes.boxes[0].caption);
    EXPECT_EQ(
        "Couldn't parse XML : close tag has different name to open tag, tag "
        "opened on line 1 of file /files/system/broken.lng",
        boxes.boxes[0].text);
    EXPECT_EQ("Error loading language file '/files/system/OPEN.LNG'",
              boxes.boxes[1].caption);
    EXPECT_EQ(
        "Couldn't parse XML : XML code ends with an open tag, tag started on "
        "line 1 of file /files/system/OPEN.LNG",
        boxes.boxes[1].text);
    // The observer must get the same message as the box, in the same package order.
    EXPECT_EQ((std::vector<std::string>{
                  "/files/system/broken.lng: " + boxes.boxes[0].text,
                  "/files/system/OPEN.LNG: " + boxes.boxes[1].text}),
              observer.refused);
    EXPECT_TRUE(observer.repeats.empty());

    std::vector<std::string> names;
    EXPECT_EQ(3, catalog.languageNames(&names));
    EXPECT_EQ((std::vector<std::string>{"English", "Deutsch", "Dansk"}), names);
    // selectLanguage returns 0 on success, and "dansk" finds the language listed as "Dansk".
    EXPECT_EQ(0, catalog.selectLanguage("dansk"));
}

// Of two files defining one language (names compared without regard to
// case) the earlier in the package is listed and loaded; one file may
// define several languages; a translation without a language name offers
// nothing.
TEST(DiscoveryTest, EarlierFileWinsAndFilesMayHoldSeveralLanguages) {
    // Two translation elements stand side by side at the top level of one file, and both must be
    // read.
    const std::string twoLanguages =
        "<translation><language>Norsk</language>" + item("k", "norsk") +
        "</translation>\r\n<translation><language>Svenska</language>" +
        item("k", "svenska") + "</translation>";
    TestPackage package(EntryList{
        {"/a/deutsch.lng", languageFile("Deutsch", item("k", "first file"))},
        {"/b/nordic.lng", twoLanguages},
        {"/c/DEUTSCH.lng", languageFile("DEUTSCH", item("k", "second file"))},
        {"/d/nameless.lng", "<translation><language></language>" +
                                item("k", "x") + "</translation><translation>" +
                                item("k", "y") + "</translation>"},
    });
    RecordingBoxes boxes;
    RecordingObserver observer;
    PackageLanguageCatalog catalog(package.archive(), boxes, &observer);

    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ((std::vector<std::string>{"Deutsch", "Norsk", "Svenska"}),
              listed(catalog, false));
    EXPECT_EQ((std::vector<std::string>{"/a/deutsch.lng", "/b/nordic.lng",
                                        "/b/nordic.lng"}),
              listed(catalog, true));
    ASSERT_EQ(1u, observer.repeats.size());
    EXPECT_EQ("/c/DEUTSCH.lng", observer.repeats[0].file);
    EXPECT_EQ("DEUTSCH", observer.repeats[0].language);
    EXPECT_EQ("/a/deutsch.lng", observer.repeats[0].listedFile);

    // Both German files define "k" with different texts, so the text that comes back tells which
    // file was loaded. Asking with the later file's spelling still gives the earlier file.
    ASSERT_EQ(0, catalog.selectLanguage("DEUTSCH"));
    EXPECT_STREQ("first file", catalog.lookup("k", true));
    ASSERT_EQ(0, catalog.selectLanguage("svenska"));
    EXPECT_STREQ("svenska", catalog.lookup("k", true));
    // The nameless translations in /d were not listed, so an empty name must not reach them.
    EXPECT_EQ(TranslationUnknownLanguage, catalog.selectLanguage(""));
}

// The ending must include the dot and stand at the very end, in either case. A bare ".lng" passes,
// while "lng" and the empty string are shorter than the ending and must simply give false.
TEST(DiscoveryTest, LanguageFileNamesEndInLng) {
    struct Case {
        const char* name;
        bool isLanguage;
    } cases[] = {
        {"/files/system/english.lng", true},
        {"/x.LNG", true},
        {".lng", true},
        {"/x.lng.txt", false},
        {"/xlng", false},
        {"lng", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.isLanguage, isLanguageFileName(c.name)) << c.name;
    }
}

}  // namespace

// A language file whose declared entities would expand to gigabytes (each
// refers ten times to the one before) is refused like any broken file, with
// the out-of-memory text, before its text is built.
TEST(DiscoveryTest, EntitiesExpandingWithoutBoundAreRefusedAsOutOfMemory) {
    // l0 is 2 characters and each level multiplies by ten: l1 gives 20, l2 gives 200 and l9 gives
    // 2,000,000,000. The source itself stays tiny, as a level adds only ten four-character
    // references.
    std::string laughs = "<!ENTITY l0 \"ha\"!>\r\n";
    for (int level = 1; level <= 9; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(level - 1) + ";";
        laughs += "\"!>\r\n";
    }
    laughs += languageFile("Laughs", item("k", "&l9;"));
    TestPackage package(EntryList{
        {"/files/system/laughs.lng", laughs},
        {"/files/system/english.lng", languageFile("English", "")},
    });
    ASSERT_TRUE(package.isOpen());
    RecordingBoxes boxes;
    // A null observer is allowed; the box alone then reports the refusal.
    PackageLanguageCatalog catalog(package.archive(), boxes, nullptr);

    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Error loading language file '/files/system/laughs.lng'",
              boxes.boxes[0].caption);
    EXPECT_EQ("Couldn't parse XML : out of memory", boxes.boxes[0].text);
    std::vector<std::string> names;
    // The refused file comes first in the package, so this also shows that discovery goes on after
    // running into the limit.
    EXPECT_EQ(1, catalog.languageNames(&names));
    EXPECT_EQ((std::vector<std::string>{"English"}), names);
}
