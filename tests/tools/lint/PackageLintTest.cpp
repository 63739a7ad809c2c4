/*
 * Runs lint over packages built in memory and compares what it reports, word for word and in
 * order, with what is expected. A table of changes drives the first test: each case takes a fresh
 * copy of a package without findings, alters it, opens it through TestPackage, runs PackageLint on
 * its archive and formats the findings. A second table feeds short documents straight to
 * findReferenceFaults and checks line numbers and wording. The last test joins the two, showing
 * that such a fault comes out of lint as a warning on the right line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lang/Keys.h"
#include "tests/unit/lang/LangTestSupport.h"
#include "tools/pack/PackageLint.h"
#include "tools/pack/ReferenceCheck.h"

namespace {

// These paths serve twice: as entry names to replace or remove, and as the start of the expected
// findings.
const char EnglishFile[] = "/files/system/english.lng";
const char GermanFile[] = "/files/system/deutsch.lng";
const char OptionsFile[] = "/res/installoptions.xml";

// A language file that defines every installer key (templates with their
// one %s) except those in `omit`, with `extra` items at the end.
// The information page the finish page opens is `readme`.
std::string completeFile(const std::string& language, const std::string& tag,
                         const std::set<std::string>& omit = {},
                         const std::string& extra = "",
                         const std::string& readme = "readme.htm") {
    // The tag ties the file to cleanPackage: "en" gives "help_en" and "/res/license_en", which are
    // carried there as "/files/help_en/01.htm" and "/res/license_en". Another tag needs entries of
    // its own, or lint reports them missing.
    std::string body = "<help>help_" + tag + "</help><license>/res/license_" +
                       tag + "</license>\r\n";
    for (const CatalogueKey& key : catalogueKeys) {
        // An optional key is left out here and gets into a file only through `extra`, so its
        // absence must not cause a finding in the clean package.
        if (key.shown == KeyShown::Optional || omit.count(key.key)) continue;
        // Making a std::string compares the characters, not two pointers. The readme key needs a
        // real file name because lint looks for that file under /files; a key that takes arguments
        // gets the one %s that lint insists on.
        body += item(key.key, std::string(key.key) == KeyReadmeName ? readme
                              : key.arguments ? "text of %s"
                                              : "text");
    }
    // `extra` comes after the regular items, so a key repeated there is the second definition. To
    // change a key's text, name it in `omit` as well, or lint reports a duplicate.
    return languageFile(language, body + extra);
}

// `defaults` is pasted in as raw attributes, so the caller supplies names and quotes, as in
// wma="yes". An option that is not named there counts as off.
std::string options(const std::string& defaults) {
    return "<InstallOptions name=\"test\"><Defaults language=\"\" " + defaults +
           "/></InstallOptions>";
}

// The entries depend on each other: wma="yes" is why wmaudioredist.exe is carried, while "saf"
// stays unset and ITInstallApp.exe is absent. The "clean" case expects no finding at all, so a new
// rule in lint may need a new entry here.
EntryList cleanPackage() {
    return {
        {OptionsFile, options("wma=\"yes\"")},
        {"/res/license_en", "licence"},
        {"/res/license_de", "Lizenz"},
        {"/files/help_en/01.htm", "<html></html>"},
        {"/files/help_de/01.htm", "<html></html>"},
        {EnglishFile, completeFile("English", "en")},
        {GermanFile, completeFile("Deutsch", "de")},
        // What the links, the registry entries and the finish page name.
        {"/files/Lyrenta.exe", "MZ"},
        {"/files/lystart.exe", "MZ"},
        {"/files/uninstall.exe", "MZ"},
        {"/files/temp/wmaudioredist.exe", "MZ"},
        {"/files/readme.htm", "<html></html>"},
        {"/files/whatsnew.htm", "<html></html>"},
        {"/files/hotkeys.htm", "<html></html>"},
        {"/files/cmndline.htm", "<html></html>"},
    };
}

// `by` holds whatever names the file. When several things do, lint gives one finding and joins
// them with "; ", as for readme.htm below.
std::string pointedAt(const std::string& entry, const std::string& by) {
    return entry +
           ": error: not in the package, but the setup points at it: " + by;
}

// Keeps the entry's place in the list. A name that matches nothing changes nothing and gives no
// sign of it, so a mistyped path would leave a case testing the unchanged package.
void replace(EntryList& entries, const std::string& name,
             const std::string& content) {
    for (auto& entry : entries) {
        if (entry.first == name) entry.second = content;
    }
}

// The match is exact, letter case included, and the order of the remaining entries is kept. An
// unknown name is passed over silently.
void remove(EntryList& entries, const std::string& name) {
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.first == name; }),
        entries.end());
}

struct Case {
    const char* name;
    // Edits the case's own copy of the clean package, before it is opened.
    std::function<void(EntryList&)> change;
    // The complete list of findings in lint's order; an extra, missing or reordered one fails the
    // case.
    std::vector<std::string> lines;
    // Whether lint counts the run as failed: warnings alone leave it false.
    bool errors;
};

TEST(PackageLintTest, ReportsWhatTheSetupWouldShow) {
    // Copied into std::string so that the expected lines can be joined with +, which two string
    // literals do not allow.
    const std::string de = GermanFile;
    const std::string en = EnglishFile;
    const std::vector<Case> cases = {
        {"clean", [](EntryList&) {}, {}, false},
        {"English supplies a missing key",
         [](EntryList& e) {
             // Only the German file loses the key, so the English text can stand in and the
             // finding stays a warning.
             replace(e, GermanFile,
                     completeFile("Deutsch", "de", {KeyScreen3Browse}));
         },
         {de + ": warning: Deutsch lacks \"installer/screen3/browse\": the "
               "English text is shown"},
         false},
        {"neither language has a key",
         [](EntryList& e) {
             // With the key gone from both files nothing can stand in for it, and each language
             // gets an error of its own.
             replace(e, GermanFile,
                     completeFile("Deutsch", "de", {KeyScreen3Browse}));
             replace(e, EnglishFile,
                     completeFile("English", "en", {KeyScreen3Browse}));
         },
         {en + ": error: English lacks \"installer/screen3/browse\": the key "
               "is shown in place of its text",
          de + ": error: Deutsch lacks \"installer/screen3/browse\", and so "
               "does English: the key is shown in place of its text"},
         true},
        {"a key of an option that is off",
         [](EntryList& e) {
             // The clean package does not set "saf", so this text would not be shown and its
             // absence is only a warning.
             replace(e, EnglishFile,
                     completeFile("English", "en", {KeyScreen7InstallingIt}));
         },
         {en + ": warning: English lacks "
               "\"installer/screen7/installing_it\": it would be shown only "
               "while the install option \"saf\" is on, which it is not"},
         false},
        {"a key of an option that is on",
         [](EntryList& e) {
             // The value is in capitals on purpose: "YES" must switch the option on just as "yes"
             // does.
             replace(e, OptionsFile, options("wma=\"yes\" saf=\"YES\""));
             // Once "saf" is on, the setup points at this program. Without the entry the case
             // would get a second finding, about the missing file.
             e.push_back({"/files/temp/ITInstallApp.exe", "MZ"});
             replace(e, EnglishFile,
                     completeFile("English", "en", {KeyScreen4SafName}));
         },
         {en + ": error: English lacks "
               "\"installer/screen4/settings/saf_name\": the key is shown in "
               "place of its text"},
         true},
        {"the post-install status without and with the program",
         [](EntryList& e) {
             replace(e, EnglishFile,
                     completeFile("English", "en",
                                  {KeyScreen7InstallingInterTrust}));
             replace(e, GermanFile,
                     completeFile("Deutsch", "de",
                                  {KeyScreen7InstallingInterTrust}));
             // With this entry in the package, the status text missing from both language files is
             // an error for each of them.
             e.push_back({"/postinstall", "MZ"});
         },
         {en + ": error: English lacks "
               "\"installer/screen7/installing_intertrust\": the key is shown "
               "in place of its text",
          de + ": error: Deutsch lacks "
               "\"installer/screen7/installing_intertrust\", and so does "
               "English: the key is shown in place of its text"},
         true},
        {"a key defined twice and a template that printf would misread",
         [](EntryList& e) {
             // The first extra item repeats a key the file already has, in other letter case, and
             // must still count as a duplicate. The template is omitted from the regular items so
             // that it is defined just once; its "%d" is the fault, although the "%s" it needs is
             // there too.
             replace(e, GermanFile,
                     completeFile(
                         "Deutsch", "de", {KeyScreen7InstallingFile},
                         item("Installer/Main/Next", "again") +
                             item(KeyScreen7InstallingFile, "%d Dateien: %s")));
         },
         {de + ": warning: Deutsch defines \"Installer/Main/Next\" more than "
               "once: the first definition is used",
          de + ": error: Deutsch's \"installer/screen7/installing_file\" holds "
               "a '%' conversion other than %s: the installer fills in exactly "
               "one %s"},
         true},
        {"a file that does not parse and a language offered twice",
         [](EntryList& e) {
             replace(e, GermanFile,
                     "<translation><language>Deutsch</language>\r\n"
                     "<item name=\"a\">x</itme></translation>");
             // "ENGLISH" and "English" count as one language. This file is added at the end, so
             // the earlier one keeps the language and this one gets the warning.
             e.push_back(
                 {"/files/more/english.lng", completeFile("ENGLISH", "en")});
         },
         {de +
              ":2: error: Couldn't parse XML : close tag has different name to "
              "open tag, tag opened on line 2 of file " +
              de,
          "/files/more/english.lng: warning: defines the language "
          "\"ENGLISH\", which " +
              en + " defines already: this file's is never offered"},
         true},
        {"licence and help page not carried",
         [](EntryList& e) {
             // Three files go but only two findings follow, both warnings: the German file written
             // below no longer needs its help page.
             remove(e, "/res/license_de");
             remove(e, "/files/help_en/01.htm");
             remove(e, "/files/help_de/01.htm");
             // An online help address makes the help page unneeded.
             replace(e, GermanFile,
                     completeFile("Deutsch", "de", {},
                                  item(KeyUrlHelp, "http://help.example/")));
         },
         {en + ": warning: English's help page \"/files/help_en/01.htm\" is "
               "not in the package: Help opens a missing page",
          de + ": warning: Deutsch's licence \"/res/license_de\" is not in "
               "the package: the licence page stays empty"},
         false},
        {"names Windows cannot create, and two that differ only in case",
         [](EntryList& e) {
             e.push_back({"/files/CON", "device"});
             e.push_back({"/files/a|b.txt", "pipe"});
             // The escape ends at "[", which is no hex digit, so the name holds the single byte
             // 0x1b. The finding must spell that byte out as text and not print it raw.
             e.push_back({"/files/\x1b[2J.txt", "control"});
             e.push_back({"/files/Readme.txt", "one"});
             // The finding belongs to the later of the two names and quotes both.
             // "/files/readme.htm" does not clash with them, as its extension differs.
             e.push_back({"/files/README.TXT", "two"});
         },
         {"/files/CON: error: name has a segment that Windows reserves for a "
          "device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$): it "
          "cannot be installed on Windows",
          "/files/a|b.txt: error: name holds a character Windows refuses in "
          "file names (< > \" | ? *): it cannot be installed on Windows",
          "/files/\\x1b[2J.txt: error: name holds a byte outside printable "
          "ASCII: it cannot be installed on Windows",
          "/files/README.TXT: error: \"/files/README.TXT\" and "
          "\"/files/Readme.txt\" differ only in letter case: on Windows one "
          "replaces the other"},
         true},
        {"files the setup points at are missing",
         [](EntryList& e) {
             remove(e, "/files/uninstall.exe");
             remove(e, "/files/readme.htm");
             // Found whatever its letter case, as on Windows.
             remove(e, "/files/Lyrenta.exe");
             e.push_back({"/files/LYRENTA.EXE", "MZ"});
             // Turns "saf" on without adding ITInstallApp.exe, which gives the third finding. wma
             // stays on and its installer is still carried, so it adds none.
             replace(e, OptionsFile, options("wma=\"yes\" saf=\"yes\""));
             // The German finish page now names a file that is not carried. As it no longer names
             // readme.htm, the finding for that file mentions only the English page.
             replace(e, GermanFile,
                     completeFile("Deutsch", "de", {}, "", "liesmich.htm"));
         },
         {pointedAt("/files/readme.htm",
                    "the link \"Lyrenta Readme Info.lnk\"; English's finish "
                    "page (\"installer/readme_name\"), which opens it when "
                    "asked to"),
          pointedAt("/files/uninstall.exe",
                    "the uninstall entry and the link \"Uninstall "
                    "Lyrenta.lnk\""),
          pointedAt("/files/temp/ITInstallApp.exe",
                    "the install option \"saf\", which runs it after the "
                    "files are installed"),
          pointedAt("/files/liesmich.htm",
                    "Deutsch's finish page (\"installer/readme_name\"), which "
                    "opens it when asked to")},
         true},
        {"a companion installer whose option is off",
         [](EntryList& e) {
             // The same missing file would be a finding with wma="yes"; with the option off,
             // nothing points at it.
             remove(e, "/files/temp/wmaudioredist.exe");
             replace(e, OptionsFile, options("wma=\"no\""));
         },
         {},
         false},
        {"no install options",
         [](EntryList& e) { remove(e, OptionsFile); },
         {std::string(OptionsFile) +
          ": warning: missing: every install option is off"},
         false},
        {"install options that do not parse",
         [](EntryList& e) { replace(e, OptionsFile, "<InstallOptions>"); },
         {std::string(OptionsFile) +
          ":1: warning: does not parse: Couldn't parse XML : open/close tags "
          "do "
          "not have equal count, tag on line 1 of file "
          "/res/installoptions.xml still open; every install option is off"},
         false},
        {"no English",
         [](EntryList& e) { remove(e, EnglishFile); },
         {"package: error: no language is named \"English\": a player whose "
          "language the package does not offer sees keys in place of texts, "
          "and every language shows keys for the texts it lacks"},
         true},
        {"no language at all",
         [](EntryList& e) {
             // With both language files gone, one finding covers the package, and the one about
             // missing English is not added to it.
             remove(e, EnglishFile);
             remove(e, GermanFile);
         },
         {"package: error: no language file offers a language: every text "
          "shows as its key"},
         true},
    };
    for (const Case& c : cases) {
        // All cases share one test, so this puts the case's name into any failure message.
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no change carries over to the next.
        EntryList entries = cleanPackage();
        c.change(entries);
        TestPackage package(entries);
        // A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(package.isOpen());
        // Declared after `package`, so it is destroyed first and the archive it was given outlives
        // it.
        PackageLint lint(package.archive());
        lint.run();
        std::vector<std::string> lines;
        for (const LintFinding& finding : lint.findings()) {
            lines.push_back(formatFinding(finding));
        }
        EXPECT_EQ(c.lines, lines);
        EXPECT_EQ(c.errors, lint.hasErrors());
    }
}

// An "&" the reader passes over quietly: what the user would see instead of
// the text meant, found where the reader would meet it.
TEST(ReferenceCheckTest, FindsTheAmpersandsTheReaderDrops) {
    struct Case {
        const char* what;
        const char* document;
        std::vector<int> lines;  // of the faults, in order
        // Null where no fault is expected.
        const char* word;        // in the first fault's message
    } cases[] = {
        {"every kind of reference is fine",
         "<!ENTITY nl \"&#0d;\"!>\n<t>&amp;&lt;&auml;&#41;&nl;</t>",
         {},
         nullptr},
        {"a bare ampersand", "<t>\nTom & Jerry</t>", {2}, "bare \"&\""},
        {"an undefined entity",
         "<t>a</t>\n\n<u>&nbps;</u>",
         {3},
         "undefined entity reference \"&nbps;\""},
        {"names are compared with their case",
         "<t>&AUML;</t>",
         {1},
         "\"&AUML;\""},
        {"an entity counts from its declaration on",
         "<t>&x;</t>\n<!ENTITY x \"1\"!>\n<t>&x;</t>",
         {1},
         "\"&x;\""},
        {"a numeric reference of 256 or more",
         "<t>&#100;</t>",
         {1},
         "no numeric reference"},
        {"in CDATA too", "<t><![CDATA[\n&]]></t>", {2}, "bare"},
        {"not in comments, tags or before the first tag",
         "& <!-- & --><t a=\"&\"><?pi & ?></t>",
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.document;
        // Takes a pointer and a length, so the bytes need not end in a zero.
        std::vector<ReferenceFault> faults = findReferenceFaults(
            reinterpret_cast<const uint8_t*>(text.data()), text.size());
        std::vector<int> lines;
        for (const ReferenceFault& fault : faults) lines.push_back(fault.line);
        EXPECT_EQ(c.lines, lines);
        // The EXPECT above does not stop the test, so faults[0] may be read only after checking
        // that there is one.
        if (c.word && !faults.empty()) {
            EXPECT_NE(faults[0].message.find(c.word), std::string::npos)
                << faults[0].message;
        }
    }
}

// lint reports them as warnings of the catalogue, on their line.
TEST(ReferenceCheckTest, LintWarnsOnTheLine) {
    EntryList entries = cleanPackage();
    // The item with the bare "&" stands in for the complete file's own.
    std::string german = completeFile("Deutsch", "de", {KeyScreen3Browse},
                                      item(KeyScreen3Browse, "Tom & Jerry"));
    replace(entries, GermanFile, german);
    const int line =
        1 + int(std::count(german.begin(),
                           german.begin() + german.find("Tom & Jerry"), '\n'));
    TestPackage package(entries);
    ASSERT_TRUE(package.isOpen());
    PackageLint lint(package.archive());
    lint.run();
    std::vector<std::string> lines;
    for (const LintFinding& finding : lint.findings())
        lines.push_back(formatFinding(finding));
    // Stops here unless there is exactly one finding, which protects lines[0] below. It also shows
    // that the swapped item counts as neither missing nor defined twice.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string(GermanFile) + ":" + std::to_string(line) +
                  ": warning: bare \"&\": the setup drops it from the text; "
                  "write \"&amp;\"",
              lines[0]);
    // A dropped "&" must not fail a package by itself: it raises the warning flag and leaves the
    // error flag alone.
    EXPECT_FALSE(lint.hasErrors());
    EXPECT_TRUE(lint.hasWarnings());
}

}  // namespace
