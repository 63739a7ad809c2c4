/*
 * Checks how the startup language is chosen from a stored preference, a default and the languages
 * a package offers. Each case builds a package, a fake store and a catalogue, runs
 * selectStartupLanguage once and then reads the result from three places: the arguments the store
 * received, the global languageChoice and the catalogue. languageChoice is shared by the tests, so
 * each one sets it before relying on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang/LanguageSelection.h"
#include "lang/PackageLanguageCatalog.h"
#include "tests/unit/lang/LangTestSupport.h"

namespace {

// The player's store as the selection sees it: one stored "Language" value
// or none, and the arguments of the last call.
class FakePreferences : public PreferenceReader {
public:
    // Keeps the pointer without copying, so the text must outlive this object. Null means that
    // nothing is stored.
    explicit FakePreferences(const char* stored) : stored_(stored) {}

    uint32_t readString(const char* section, const char* key,
                        const char* defaultText, char* buffer,
                        uint32_t capacity, const char* iniFileName) override {
        section_ = section;
        key_ = key;
        file_ = iniFileName;
        capacity_ = capacity;
        // With nothing stored the caller's default is copied, so defaultText must not be null,
        // even in the case whose defaultLanguage is null.
        const char* value = stored_ != nullptr ? stored_ : defaultText;
        // strncpy writes no terminator when the value fills the space, hence the line after it.
        // With capacity 4, "Deutsch" becomes "Deu" and the result is 3. A capacity of 0 would wrap
        // around, so at least 1 is required.
        std::strncpy(buffer, value, capacity - 1);
        buffer[capacity - 1] = '\0';
        return uint32_t(std::strlen(buffer));
    }

    const char* stored_;
    std::string section_, key_, file_;
    uint32_t capacity_ = 0;
};

// "only/en" exists in this file alone. Finding its text while German is current proves that lookup
// falls back to English, and getting the key back proves that no English was there.
const std::string English =
    languageFile("English", item("t", "english") + item("only/en", "en only"));
const std::string German = languageFile("Deutsch", item("t", "deutsch"));
const std::string Danish = languageFile("Dansk", item("t", "dansk"));

TEST(StartupSelectionTest, ChoosesTheStoredOfferedLanguageElseEnglish) {
    // choice and current can differ: a stored "Klingon" stays in languageChoice although English
    // is what gets loaded. current keeps the spelling that was asked for, so stored "deutsch"
    // gives "deutsch" although the file says "Deutsch".
    struct Case {
        const char* name;
        bool withEnglish;
        const char* stored;  // null: nothing stored
        const char* defaultLanguage;
        const char* choice;   // languageChoice afterwards
        const char* current;  // currentLanguageName afterwards
        const char* text;     // lookup("t")
        const char* onlyEn;   // lookup("only/en")
    } cases[] = {
        {"first installation", true, nullptr, "", "", "english", "english",
         "en only"},
        {"no options document", true, nullptr, nullptr, "", "english",
         "english", "en only"},
        {"stored, spelled otherwise", true, "deutsch", "", "deutsch", "deutsch",
         "deutsch", "en only"},
        {"stored, not offered", true, "Klingon", "", "Klingon", "english",
         "english", "en only"},
        {"options' default", true, nullptr, "Dansk", "Dansk", "Dansk", "dansk",
         "en only"},
        {"stored wins over the default", true, "Deutsch", "Dansk", "Deutsch",
         "Deutsch", "deutsch", "en only"},
        {"no English, stored offered", false, "Deutsch", "", "Deutsch",
         "Deutsch", "deutsch", "only/en"},
        {"no English, nothing offered", false, "Klingon", "", "Klingon", "",
         "t", "only/en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList files = {{"/files/system/deutsch.lng", German},
                           {"/files/system/dansk.lng", Danish}};
        if (c.withEnglish)
            files.push_back({"/files/system/english.lng", English});
        TestPackage package(files);
        RecordingBoxes boxes;
        PackageLanguageCatalog catalog(package.archive(), boxes);
        FakePreferences preferences(c.stored);
        // A value from before must not survive: the cases with neither a stored language nor a
        // default expect an empty choice.
        setLanguageChoice("left over");

        selectStartupLanguage(catalog, c.defaultLanguage, preferences);

        EXPECT_EQ("General Preferences 0.80", preferences.section_);
        EXPECT_EQ("Language", preferences.key_);
        EXPECT_EQ("lyrenta.ini", preferences.file_);
        EXPECT_EQ(8000u, preferences.capacity_);
        EXPECT_STREQ(c.choice, languageChoice);
        EXPECT_STREQ(c.current, catalog.currentLanguageName());
        EXPECT_STREQ(c.text, catalog.lookup("t", true));
        EXPECT_STREQ(c.onlyEn, catalog.lookup("only/en", true));
    }
}

TEST(StartupSelectionTest, LanguageChoiceIsCutToItsCapacity) {
    std::string longName(LanguageChoiceCapacity + 10, 'x');
    setLanguageChoice(longName.c_str());
    // The capacity includes the terminator, so a name 10 characters longer than the capacity keeps
    // capacity minus 1.
    EXPECT_EQ(LanguageChoiceCapacity - 1, std::strlen(languageChoice));
    // Null is accepted and empties the choice.
    setLanguageChoice(nullptr);
    EXPECT_STREQ("", languageChoice);
}

}  // namespace
