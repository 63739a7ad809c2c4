// What the install options answer, from the carried document, its variants
// and small documents of their own; no Win32.
#include "settings/InstallOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OptionsDocuments.h"
#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"

namespace {

// The attributes of the Defaults element that are asked for through isYes; the tests go through
// all of them so that a switch that is on by mistake is seen.
const char* const Switches[] = {"wma", "saf", "silent", "checkdwspostinstall",
                                "reboot"};

std::string base() {
    return InstallOptions::redirectBase();
}

// Puts the attributes in unchanged, so a case can also pass a repeated attribute, one without a
// value, or none.
std::string defaultsWith(const std::string& attributes) {
    return "<InstallOptions><Defaults " + attributes + "/></InstallOptions>";
}

using Preferences = std::vector<std::pair<std::string, std::string>>;

// Copies names and texts into pairs that compare as a whole list. Order and repeated names
// therefore count in the expectations.
Preferences preferencesOf(const InstallOptions& options,
                          const char* installDir) {
    Preferences list;
    for (const PlayerPreference& p : options.playerPreferences(installDir))
        list.emplace_back(p.name, p.text);
    return list;
}

}  // namespace

TEST(InstallOptions, RedirectBaseIsSchemeAndHostWithTrailingSlash) {
    std::string redirect = base();
    // Has to stop the test on failure, since back() on an empty string is undefined.
    ASSERT_GT(redirect.size(), 3u);
    EXPECT_NE(redirect.find("://"), std::string::npos);
    // The other tests append "redirect.php3" directly to the base and depend on this slash.
    EXPECT_EQ(redirect.back(), '/');
}

TEST(InstallOptions, CarriedDocumentSwitchesOnWmaAndLinksTheMusicSite) {
    auto options = optionsFromFile(CarriedOptions);
    ASSERT_TRUE(options->hasDocument());
    // Passes over all the switches, so the check covers the four that must stay off as well as the
    // one that is on.
    for (const char* name : Switches)
        EXPECT_EQ(options->isYes(name), std::string(name) == "wma") << name;
    EXPECT_EQ(options->defaultLanguage(), "");
    EXPECT_EQ(options->distributionName(), "original");

    std::vector<InstallLink> links = options->installLinks("C:\\Menu");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].path, "C:\\Menu\\Nuvex Music.url");
    // The category comes before the address in the query, and the address is the href without a
    // scheme.
    EXPECT_EQ(links[0].address,
              base() + "redirect.php3?category=nuvex&url=music.nuvex.example");
    EXPECT_EQ(preferencesOf(*options, "C:\\Lyrenta"),
              (Preferences{{"distrover", "original"}}));
}

TEST(InstallOptions, EveryOptionOn) {
    auto options = optionsFromFile(AllOnOptions);
    ASSERT_TRUE(options->hasDocument());
    for (const char* name : Switches) EXPECT_TRUE(options->isYes(name)) << name;
    EXPECT_EQ(options->defaultLanguage(), "deutsch");

    std::vector<InstallLink> links = options->installLinks("C:\\Menu");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].path, "C:\\Menu\\Lyrenta Skins.url");
    // The href goes in unescaped, so its own "?" stands as a second one in the address.
    EXPECT_EQ(
        links[1].address,
        base() + "redirect.php3?url=skins.lyrenta.example/gallery?sort=new");
    // The order is fixed by the code that builds the list: skin, window state, vis, distribution
    // name. The skin is a file name in the document and becomes a path in the install folder.
    EXPECT_EQ(preferencesOf(*options, "C:\\Lyrenta"),
              (Preferences{{"CurrentSkin", "C:\\Lyrenta\\Nebula.lgf"},
                           {"WindowState", "2"},
                           {"VisNumber", "3"},
                           {"distrover", "Lyrenta Test Edition"}}));
}

// Attributes of Settings follow those derived from Defaults and don't replace them, so "distrover"
// is listed twice; written in order, the later one is what remains. A skin given in Settings stays
// as it is, without the install folder, and an empty value is kept.
TEST(InstallOptions, SettingsBecomePreferencesAfterTheDefaults) {
    auto options = optionsFromFile(SettingsOptions);
    ASSERT_TRUE(options->hasDocument());
    for (const char* name : Switches)
        EXPECT_FALSE(options->isYes(name)) << name;
    EXPECT_TRUE(options->installLinks("C:\\Menu").empty());
    // WindowState "10" is no single character and is not written.
    EXPECT_EQ(preferencesOf(*options, "C:\\Lyrenta\\"),
              (Preferences{{"distrover", "Original"},
                           {"LoadPlaylist", "0"},
                           {"CurrentSkin", "custom.lgf"},
                           {"EmptyValue", ""},
                           {"distrover", "Settings Edition"}}));
}

TEST(InstallOptions, OnlyYesInAnyCaseSwitchesOn) {
    struct Case {
        std::string attributes;
        bool on;
    };
    // Names and values match in any case, but the value has to be "yes" as a whole: a trailing
    // blank, "true" or "1" leaves the switch off.
    const std::vector<Case> cases = {
        {"wma=\"yes\"", true},
        {"wma=\"YES\"", true},
        {"WMA=\"Yes\"", true},
        {"wma=\"true\"", false},
        {"wma=\"1\"", false},
        {"wma=\"\"", false},
        {"wma", false},
        {"", false},
        {"wma=\"yes \"", false},
        {"wma=\"no\" wma=\"yes\"", false},  // the first attribute counts
    };
    for (const Case& c : cases) {
        auto options = optionsFromText(defaultsWith(c.attributes));
        // Without a document isYes gives false as well, so the cases expecting false would pass
        // even if the text had failed to parse.
        ASSERT_TRUE(options->hasDocument()) << c.attributes;
        EXPECT_EQ(options->isYes("wma"), c.on) << c.attributes;
    }
}

TEST(InstallOptions, WithoutDocumentEverythingIsOffAndEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The three cases with text all contain wma="yes", so a parser that kept what it had read
    // before the error would be caught.
    const std::vector<Case> cases = {
        {"no bytes", ""},
        {"does not parse", "<InstallOptions><Defaults wma=\"yes\">"},
        {"no InstallOptions element",
         "<Options><Defaults wma=\"yes\"/></Options>"},
        {"mismatched close tag",
         "<InstallOptions><Defaults wma=\"yes\"/></Install>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = optionsFromText(c.text);
        EXPECT_FALSE(options->hasDocument());
        EXPECT_EQ(options->root(), nullptr);
        for (const char* name : Switches) EXPECT_FALSE(options->isYes(name));
        EXPECT_EQ(options->defaultLanguage(), "");
        EXPECT_TRUE(options->installLinks("C:\\Menu").empty());
        // Even the "distrover" preference is missing here, though a document with a Defaults
        // element gives it a fallback value.
        EXPECT_TRUE(options->playerPreferences("C:\\Lyrenta").empty());
    }
}

TEST(InstallOptions, DocumentWithoutDefaults) {
    // The root element is found in lower case too, and its unknown attribute does no harm.
    auto options = optionsFromText(
        "<installoptions name=\"x\"><Settings a=\"b\"/></installoptions>");
    ASSERT_TRUE(options->hasDocument());
    EXPECT_FALSE(options->isYes("wma"));
    EXPECT_EQ(options->defaultLanguage(), "");
    // No Defaults element: no "distrover" either.
    EXPECT_EQ(preferencesOf(*options, "C:\\L"), (Preferences{{"a", "b"}}));
}

TEST(InstallOptions, OneCharacterPreferencesAndSkinPath) {
    struct Case {
        std::string attributes;
        const char* installDir;
        Preferences expected;
    };
    // WindowState and vis count only as exactly one character, so "23" and "" give no preference.
    // The skin is joined with a single backslash: "C:\L" gets one, "C:\" already has it. An empty
    // skin is left out. A Defaults element without a distribution name yields "Original".
    const std::vector<Case> cases = {
        {"WindowState=\"2\" vis=\"0\"",
         "C:\\L",
         {{"WindowState", "2"}, {"VisNumber", "0"}, {"distrover", "Original"}}},
        {"WindowState=\"23\" vis=\"\"", "C:\\L", {{"distrover", "Original"}}},
        {"skin=\"a.lgf\"",
         "C:\\L",
         {{"CurrentSkin", "C:\\L\\a.lgf"}, {"distrover", "Original"}}},
        {"skin=\"a.lgf\"",
         "C:\\",
         {{"CurrentSkin", "C:\\a.lgf"}, {"distrover", "Original"}}},
        {"skin=\"\"", "C:\\L", {{"distrover", "Original"}}},
    };
    for (const Case& c : cases) {
        auto options = optionsFromText(defaultsWith(c.attributes));
        EXPECT_EQ(preferencesOf(*options, c.installDir), c.expected)
            << c.attributes;
    }
}

TEST(InstallOptions, LinksThatCannotBeWrittenAsMeantAreLeftOut) {
    struct Case {
        const char* name;
        std::string link;
        std::string path;     // empty: no link
        std::string address;  // after redirectBase
    };
    const std::string dir = "C:\\Menu";
    // A path of 519 bytes (the most that fits) and one of 520.
    const std::string fits(519 - dir.size() - 1, 'f');
    // The 18 is the length of "redirect.php3?url=", so base, query and href come to exactly 519
    // bytes; the case with one more "h" reaches 520 and is refused.
    const std::string hrefFits(519 - base().size() - 18, 'h');
    // A file name must stay inside the given folder, so a slash, a backslash, a drive colon and
    // the names "." and ".." drop the link, while "..a.url" is an ordinary name and is kept. Texts
    // that are too long drop the link instead of being cut, as a cut path or address would point
    // elsewhere. An empty category counts as none.
    const std::vector<Case> cases = {
        {"with category",
         "filename=\"a.url\" href=\"x.example\" category=\"c\"",
         dir + "\\a.url", "redirect.php3?category=c&url=x.example"},
        {"without category", "filename=\"a.url\" href=\"x.example\"",
         dir + "\\a.url", "redirect.php3?url=x.example"},
        {"empty category",
         "filename=\"a.url\" href=\"x.example\" category=\"\"", dir + "\\a.url",
         "redirect.php3?url=x.example"},
        {"values as they stand",
         "filename=\"a b.url\" href=\"x.example/?q=a b&r=1\"",
         dir + "\\a b.url", "redirect.php3?url=x.example/?q=a b&r=1"},
        {"no filename", "href=\"x.example\"", "", ""},
        {"empty href", "filename=\"a.url\" href=\"\"", "", ""},
        {"no href", "filename=\"a.url\"", "", ""},
        {"filename into another folder",
         "filename=\"..\\evil.url\" href=\"x.example\"", "", ""},
        {"filename with a drive", "filename=\"D:evil.url\" href=\"x.example\"",
         "", ""},
        // The directory itself and the one above it, not files in it.
        {"filename that is a dot", "filename=\".\" href=\"x.example\"", "", ""},
        {"filename that is two dots", "filename=\"..\" href=\"x.example\"", "",
         ""},
        {"filename starting with dots", "filename=\"..a.url\" href=\"x\"",
         dir + "\\..a.url", "redirect.php3?url=x"},
        {"filename with a slash", "filename=\"sub/a.url\" href=\"x.example\"",
         "", ""},
        {"longest path", "filename=\"" + fits + "\" href=\"x\"",
         dir + "\\" + fits, "redirect.php3?url=x"},
        {"path too long", "filename=\"" + fits + "g\" href=\"x\"", "", ""},
        {"longest address", "filename=\"a.url\" href=\"" + hrefFits + "\"",
         dir + "\\a.url", "redirect.php3?url=" + hrefFits},
        {"address too long", "filename=\"a.url\" href=\"" + hrefFits + "h\"",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = optionsFromText("<InstallOptions><InstallLink " +
                                       c.link + "/></InstallOptions>");
        std::vector<InstallLink> links = options->installLinks(dir.c_str());
        // An empty path in the table stands for a refused link, which must be absent from the list
        // and not present with empty texts.
        if (c.path.empty()) {
            EXPECT_TRUE(links.empty());
            continue;
        }
        // Stops before links[0] is read from a list that may be empty.
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].path, c.path);
        EXPECT_EQ(links[0].address, base() + c.address);
    }
}

TEST(InstallOptions, LinksInDocumentOrderSkippingOnlyTheBadOnes) {
    // The bad link has no href and sits in the middle, so stopping at it would lose the two after
    // it. Another element in between and a lower-case tag make no difference.
    auto options = optionsFromText(
        "<InstallOptions>"
        "<InstallLink filename=\"one.url\" href=\"1.example\"/>"
        "<Defaults/>"
        "<InstallLink filename=\"bad.url\"/>"
        "<installlink filename=\"two.url\" href=\"2.example\"/>"
        "<InstallLink filename=\"one.url\" href=\"3.example\"/>"
        "</InstallOptions>");
    std::vector<InstallLink> links = options->installLinks("D");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].path, "D\\one.url");
    EXPECT_EQ(links[1].path, "D\\two.url");
    // Two links to the same file are both kept; the list isn't cleared of duplicates.
    EXPECT_EQ(links[2].path, "D\\one.url");
    EXPECT_EQ(links[2].address, base() + "redirect.php3?url=3.example");
}

TEST(InstallOptions, ReadFromThePackageEntry) {
    struct Case {
        const char* name;
        const char* entryName;  // null: the package has no options entry
        bool compressed;
        bool hasDocument;
    };
    // The entry name has to match in case, unlike the element and attribute names inside the
    // document.
    const std::vector<Case> cases = {
        {"stored entry", "/res/installoptions.xml", false, true},
        {"compressed entry", "/res/installoptions.xml", true, true},
        {"name differs in case", "/res/InstallOptions.xml", false, false},
        {"no options entry", nullptr, false, false},
    };
    std::string document = readSourceFile(CarriedOptions);
    // An empty text would give a package whose options have no document, and the cases would fail
    // for a reason unrelated to the package.
    ASSERT_FALSE(document.empty());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(document.data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageWriter writer("test");
        std::string other = "other";
        // Gives the package an entry in every case, so the one without options tests a missing
        // name and not an empty package.
        writer.addNamed(
            "/date",
            PackageWriter::storedData(
                reinterpret_cast<const uint8_t*>(other.data()), other.size()));
        if (c.entryName != nullptr) {
            PackedData data;
            if (c.compressed)
                ASSERT_TRUE(
                    PackageWriter::packData(bytes, document.size(), 9, &data));
            else
                data = PackageWriter::storedData(bytes, document.size());
            ASSERT_TRUE(writer.addNamed(c.entryName, std::move(data)));
        }
        std::vector<uint8_t> package;
        ASSERT_TRUE(writer.build(&package));
        // The package bytes and the stream are declared before the archive and the options, so
        // they are destroyed after them and stay valid while these read.
        ByteStream stream;
        ASSERT_TRUE(stream.attachMemory(
            package.data(), static_cast<uint32_t>(package.size()), nullptr));
        std::unique_ptr<PackageArchive> archive(
            PackageArchive::openArchive(stream));
        ASSERT_NE(archive, nullptr);

        // From here the path is the one a package takes: the constructor looks up the entry in the
        // archive, unpacks it if needed and parses the text.
        InstallOptions options(*archive);
        EXPECT_EQ(options.hasDocument(), c.hasDocument);
        // The carried document switches wma on and holds one link, so both answers follow from
        // whether it was found. They also show that the compressed entry was unpacked to the right
        // text.
        EXPECT_EQ(options.isYes("wma"), c.hasDocument);
        EXPECT_EQ(options.installLinks("C:\\Menu").size(),
                  c.hasDocument ? 1u : 0u);
    }
}
