/*
 * Checks an opened setup package for what would fail or look wrong once installed, and gathers
 * each trouble as an error or a warning. A run empties the list, then goes through entry names,
 * install options and character references, and last through the languages. The files the setup
 * points at come from a fixed table and from the languages' own texts, so the missing ones can be
 * reported only after both. Findings keep the order in which they were added. The reference check
 * spreads its loading over threads, but the list itself is filled by the calling thread alone.
 */
#include "tools/pack/PackageLint.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <utility>
#include <vector>
#include <string>

#include "core/ByteStream.h"
#include "core/TextString.h"
#include "install/PayloadNames.h"
#include "install/RegistryNames.h"
#include "lang/Keys.h"
#include "lang/LanguageDiscoveryObserver.h"
#include "lang/PackageLanguageCatalog.h"
#include "lang/TextTemplate.h"
#include "package/EntryName.h"
#include "package/PackageArchive.h"
#include "package/WizardEntries.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "tools/pack/ReferenceCheck.h"
#include "tools/pack/ToolMessages.h"
#include "xml/ParseErrorText.h"
#include "xml/XmlAttribute.h"
#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

namespace {

// Stands where an entry name would, for findings that concern no single entry.
constexpr char PackageSubject[] = "package";

// A null text gives an empty pair of quotes, so callers may pass a pointer without testing it.
std::string quote(const char* text) {
    return std::string("\"") + (text != nullptr ? text : "") + "\"";
}

// The boxes are findings already (through the observer); nothing is shown.
class SilentBoxes : public MessageBoxes {
public:
    int show(BoxOwner, const char*, const char*, BoxStyle) override {
        return 1;  // IDOK
    }
};

// A null translation counts as lacking every key. checkLanguages relies on this when no English
// could be selected and the pointer it passes is null.
bool hasItem(const XmlElement* translation, const char* key) {
    return translation != nullptr &&
           translation->findChildWhere(LangElementItem, LangAttributeName, key,
                                       0) != nullptr;
}

// Why a key both the language and English lack can never reach the user in
// this package, or null when it can (then the key shows in place of a text).
std::string unreachableBecause(const CatalogueKey& key,
                               const InstallOptions& options,
                               PackageArchive& archive) {
    // An empty result means that the user can meet the key, and the caller then raises the finding
    // to an error. Optional keys do not get here from checkLanguages, which skips them first.
    switch (key.shown) {
    case KeyShown::WithOption:
        if (options.isYes(key.condition)) return std::string();
        return "it would be shown only while the install option " +
               quote(key.condition) + " is on, which it is not";
    case KeyShown::WithPostInstall:
        if (archive.entryExists(EntryPostInstall)) return std::string();
        return std::string("it would be shown only when the package carries ") +
               quote(EntryPostInstall) + ", which it does not";
    case KeyShown::Always:
    case KeyShown::Optional: break;
    }
    return std::string();
}

// The line the reader stops at in an entry that does not parse; 0 when it
// parses or cannot be loaded.
int parseFailureLine(PackageArchive& archive, const char* name) {
    // Loads and parses the entry afresh, because the caller holds only a message without a
    // position. The data is freed after the parse, since the stream was attached to it.
    uint32_t size = 0;
    uint8_t* data = archive.loadEntry(name, &size);
    if (data == nullptr) return 0;
    ByteStream stream;
    stream.attachMemory(data, size, nullptr);
    XmlDocument document;
    int32_t line = 0;
    int32_t code = document.load(stream, &line);
    PackageArchive::freeEntryData(data);
    return code != 0 && line > 0 ? int(line) : 0;
}

bool endsWithNoCase(const std::string& text, const char* suffix) {
    // The length test must come first: the sizes are unsigned, so a text shorter than the suffix
    // would make the subtraction below wrap round to a huge index.
    size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (asciiLower(
                static_cast<unsigned char>(text[text.size() - length + i])) !=
            asciiLower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// A file below the destination that the installed setup points at whether
// or not the package carries it, and what points at it.
struct NamedFile {
    const char* file;  // below the destination, "\\" between folders
    const char* namedBy;
    const char* option;  // the install option that must be on; null: always
};

// The order of the rows shows in the output, because missing files are reported in the order they
// are first named. A row with an option counts only while that option is on.
const NamedFile namedFiles[] = {
    {PlayerExecutable,
     "the links \"Lyrenta.lnk\" and \"Start Lyrenta.lnk\", the file types' "
     "commands and the finish page's \"Run Lyrenta now\"",
     nullptr},
    {ReadmeFile, "the link \"Lyrenta Readme Info.lnk\"", nullptr},
    {WhatsNewFile, "the link \"What's New in Lyrenta.lnk\"", nullptr},
    {HotkeysFile, "the link \"Lyrenta Hotkeys.lnk\"", nullptr},
    {CommandLineFile, "the link \"Lyrenta Commandline.lnk\"", nullptr},
    {UninstallExecutable,
     "the uninstall entry and the link \"Uninstall Lyrenta.lnk\"", nullptr},
    {QuickStartExecutable, "the Run entry \"LyrentaQuickStart\"", nullptr},
    {WmaRuntimeInstaller,
     "the install option \"wma\", which runs it after the files are "
     "installed",
     OptionsAttrWma},
    {DrmComponentInstaller,
     "the install option \"saf\", which runs it after the files are "
     "installed",
     OptionsAttrSaf},
};

// The entry that installs as FILE below the destination.
std::string payloadEntryFor(const char* file) {
    // Package entries use "/" between folders where the table uses "\\": "a\\b.txt" becomes the
    // payload prefix followed by "a/b.txt".
    std::string entry = PayloadPrefix;
    for (const char* p = file; *p != '\0'; ++p) entry += *p == '\\' ? '/' : *p;
    return entry;
}

std::string foldedCase(const std::string& text) {
    std::string folded;
    // The cast keeps bytes above 127 from reaching asciiLower as negative numbers where char is
    // signed.
    for (char c : text)
        folded += char(asciiLower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

// The files the setup will point at, with what points at each, in the
// order they are first named.
class PackageLint::NamedFiles {
public:
    // Collects the carried payload names once, so that each later question is a set lookup. The
    // archive's directory must have been read, as it is used here without a test.
    explicit NamedFiles(PackageArchive& archive) {
        // Only "/files/" itself is matched case-sensitively; Windows finds
        // the file below it whatever its letter case.
        for (const PackageEntry& entry : archive.directory()->entries) {
            // A name shorter than the prefix compares as unequal, so substr is reached only with a
            // start that lies within the name.
            if (!entry.isNumbered() &&
                entry.name.compare(0, PayloadPrefixLength, PayloadPrefix) == 0)
                carried_.insert(PayloadPrefix + foldedCase(entry.name.substr(
                                                    PayloadPrefixLength)));
        }
    }

    // Records FILE as missing unless the package carries it. Only the lookup folds letter case;
    // the finding shows the name as it was spelled. A file named twice, by "A" and then by "B",
    // stays one record with the reason "A; B".
    void name(const char* file, const std::string& by) {
        std::string entry = payloadEntryFor(file);
        if (carried_.count(PayloadPrefix +
                           foldedCase(entry.substr(PayloadPrefixLength))))
            return;
        // This comparison is exact, so two spellings of one missing file that differ in letter
        // case are kept as two records.
        for (auto& missing : missing_) {
            if (missing.first == entry) {
                missing.second += "; " + by;
                return;
            }
        }
        missing_.push_back({entry, by});
    }

    const std::vector<std::pair<std::string, std::string>>& missing() const {
        return missing_;
    }

private:
    // Prefix plus the folded rest of the name. A lookup must fold its name the same way or it will
    // not match.
    std::set<std::string> carried_;
    std::vector<std::pair<std::string, std::string>> missing_;
};

std::string formatFinding(const LintFinding& finding) {
    return withoutControls(
        finding.subject +
        (finding.line > 0 ? ":" + std::to_string(finding.line) : "") +
        (finding.severity == LintFinding::Error ? ": error: " : ": warning: ") +
        finding.message);
}

// Turns what discovery passes over into findings.
class PackageLint::Discovery : public LanguageDiscoveryObserver {
public:
    // Keeps a reference only, so the lint must outlive the observer.
    explicit Discovery(PackageLint& lint) : lint_(lint) {}

    // The callback brings no line number, so the file is parsed a second time to find it. If that
    // yields 0, the finding is shown without a line.
    void languageFileRefused(const char* fileName, const char* text) override {
        lint_.add(LintFinding::Error, fileName, text,
                  parseFailureLine(lint_.archive_, fileName));
    }
    void languageRepeated(const char* fileName, const char* language,
                          const char* listedFileName) override {
        lint_.add(LintFinding::Warning, fileName,
                  "defines the language " + quote(language) + ", which " +
                      listedFileName +
                      " defines already: this file's is never offered");
    }

private:
    PackageLint& lint_;
};

PackageLint::PackageLint(PackageArchive& archive) : archive_(archive) {}

PackageLint::~PackageLint() = default;

// Looks for warnings alone: a package with errors but no warnings gives false, so a caller that
// wants both must ask hasErrors as well.
bool PackageLint::hasWarnings() const {
    for (const LintFinding& finding : findings_) {
        if (finding.severity == LintFinding::Warning) return true;
    }
    return false;
}

bool PackageLint::hasErrors() const {
    for (const LintFinding& finding : findings_) {
        if (finding.severity == LintFinding::Error) return true;
    }
    return false;
}

// Not guarded by a lock, so it must not be called from the helper threads of checkReferences.
void PackageLint::add(LintFinding::Severity severity,
                      const std::string& subject, const std::string& message,
                      int line) {
    findings_.push_back({severity, subject, message, line});
}

// The reader passes over an "&" that starts no reference without a word;
// the user would see the text without it, or a stray "name;". Every
// language file and XML document is loaded for it: the loads share out
// among the readers, one entry at a time each, and the findings follow in
// the order of the package.
void PackageLint::checkReferences() {
    const PackageDirectory* directory = archive_.directory();
    if (directory == nullptr) return;
    // Indexes into the directory, in package order. The position in this list, not the index
    // itself, is what the readers share out and what the results are filed under.
    std::vector<uint32_t> checked;
    for (uint32_t i = 0; i < directory->entries.size(); ++i) {
        const PackageEntry& entry = directory->entries[i];
        if (!entry.isNumbered() && (endsWithNoCase(entry.name, ".lng") ||
                                    endsWithNoCase(entry.name, ".xml")))
            checked.push_back(i);
    }
    // One slot for each entry, made before any thread starts. The outer vector is not resized
    // afterwards and each slot is written by the one thread that drew its number, so no lock is
    // needed.
    std::vector<std::vector<ReferenceFault>> faults(checked.size());
    std::atomic<size_t> next{0};
    auto check = [&checked, &faults, &next](PackageArchive* archive) {
        // The atomic increment hands out each number once. With three entries and two readers, 0,
        // 1 and 2 are drawn by whoever is free, and then each reader draws 3 or 4 and stops.
        for (size_t k = next++; k < checked.size(); k = next++) {
            uint32_t size = 0;
            EntryData data(archive->loadEntryAt(checked[k], &size));
            // An entry that cannot be loaded leaves its slot empty and so gives no finding from
            // this check.
            if (data) faults[k] = findReferenceFaults(data.get(), size);
        }
    };
    std::vector<std::thread> helpers;
    // Each helper works on an archive of its own, while archive_ stays with the calling thread.
    for (PackageArchive* reader : extraReaders_) {
        // The calling thread counts as a reader too, hence the 1. Three entries start at most two
        // helpers; one entry or none starts no helper.
        if (helpers.size() + 1 >= checked.size()) break;
        helpers.emplace_back(check, reader);
    }
    // With no extra readers this call does all the work.
    check(&archive_);
    // The helpers hold references to the locals above, so they must have ended before the results
    // are read or the function returns.
    for (std::thread& helper : helpers) helper.join();
    for (size_t k = 0; k < checked.size(); ++k) {
        for (const ReferenceFault& fault : faults[k])
            add(LintFinding::Warning, directory->entries[checked[k]].name,
                fault.message, fault.line);
    }
}

void PackageLint::checkInstallOptions() {
    if (!archive_.entryExists(InstallOptionsEntry)) {
        add(LintFinding::Warning, InstallOptionsEntry,
            "missing: every install option is off");
        return;
    }
    InstallOptions options(archive_);
    // Having a document means there is nothing to report; the rest only finds the reason for the
    // warning.
    if (options.hasDocument()) return;
    // The setup passes over a bad document silently; the tool says why.
    uint32_t size = 0;
    EntryData data(archive_.loadEntry(InstallOptionsEntry, &size));
    // Stays the reason when the entry exists but its data cannot be loaded.
    std::string why = "cannot be read";
    if (data) {
        ByteStream stream;
        stream.attachMemory(data.get(), size, nullptr);
        XmlDocument document;
        int32_t line = 0;
        int32_t code = document.load(stream, &line);
        // Code 0 means the XML itself parsed. As InstallOptions still took no document from it,
        // the reason given is the missing root element.
        why = code != 0
                  ? "does not parse: " +
                        parseErrorText(code, line, InstallOptionsEntry)
                  : std::string("has no ") + OptionsElementRoot + " element";
        // A document that parsed has no faulty line to point at.
        if (code == 0) line = 0;
        add(LintFinding::Warning, InstallOptionsEntry,
            why + "; every install option is off", int(line));
        return;
    }
    add(LintFinding::Warning, InstallOptionsEntry,
        why + "; every install option is off");
}

// The packer refuses these names; a package made some other way may still
// carry them, and the setup would then fail to write the file or write it
// over another.
void PackageLint::checkEntryNames() {
    // Lives across the whole loop, because each name is compared with those added before it. Names
    // refused by packFault are not added, so they cause no clash findings.
    entryname::NameClashes clashes;
    for (const PackageEntry& entry : archive_.directory()->entries) {
        if (entry.isNumbered()) continue;
        const std::string& subject = entry.name;
        if (const char* fault = entryname::packFault(entry.name)) {
            add(LintFinding::Error, subject,
                std::string(fault) + ": it cannot be installed on Windows");
            continue;
        }
        std::string part, earlier;
        // Only clashes of letter case are reported here; other results of add pass without a
        // finding.
        if (clashes.add(entry.name, &part, &earlier) ==
            entryname::NameClashes::CaseOnly)
            add(LintFinding::Error, subject,
                quoteName(part) + " and " + quoteName(earlier) +
                    " differ only in letter case: on Windows one replaces "
                    "the other");
    }
}

// Can be called again, as it starts from an empty list.
void PackageLint::run() {
    findings_.clear();
    checkEntryNames();
    checkInstallOptions();
    checkReferences();
    InstallOptions options(archive_);
    // Must be filled by both the table and checkLanguages before missing() is read below. Each
    // missing file then gives one error, however many things point at it.
    NamedFiles named(archive_);
    for (const NamedFile& file : namedFiles) {
        if (file.option == nullptr || options.isYes(file.option))
            named.name(file.file, file.namedBy);
    }
    checkLanguages(options, named);
    for (const auto& missing : named.missing()) {
        add(LintFinding::Error, missing.first,
            "not in the package, but the setup points at it: " +
                missing.second);
    }
}

// Each language the setup offers, as the user who picks it would see it.
void PackageLint::checkLanguages(const InstallOptions& options,
                                 NamedFiles& named) {
    // The boxes and the observer are declared before the catalogue that is given them, so they are
    // destroyed after it.
    SilentBoxes boxes;
    Discovery discovery(*this);
    PackageLanguageCatalog catalog(archive_, boxes, &discovery);
    const StringPairList& languages = catalog.languages();
    if (languages.count() == 0) {
        add(LintFinding::Error, PackageSubject,
            "no language file offers a language: every text shows as its key");
        return;
    }
    // A failure here does not end the check: the languages are still examined, with a null English
    // translation.
    if (catalog.selectFallbackLanguage(FallbackLanguageName) != 0) {
        add(LintFinding::Error, PackageSubject,
            "no language is named \"English\": a player whose language the "
            "package does not offer sees keys in place of texts, and every "
            "language shows keys for the texts it lacks");
    }
    const XmlElement* english = catalog.fallbackTranslation();

    for (int i = 0; i < languages.count(); ++i) {
        const std::string file = languages.pairAt(i)->first.c_str();
        const std::string name = languages.pairAt(i)->second.c_str();
        // Changes the state of the catalogue. The translation, lookups, licence name and help path
        // below all belong to the language selected here, so this must come first in each turn.
        if (catalog.selectLanguage(name.c_str()) != 0) {
            add(LintFinding::Error, file,
                quote(name.c_str()) + " is offered but cannot be loaded");
            continue;
        }
        const XmlElement* chosen = catalog.chosenTranslation();
        bool isEnglish =
            textEqualsIgnoreCase(name.c_str(), FallbackLanguageName);

        // Keys defined twice, any key: the first definition wins.
        std::map<std::string, int> seen;
        for (int c = 0; c < chosen->childCount(); ++c) {
            const XmlElement* child = chosen->childAt(c);
            if (!textEqualsIgnoreCase(child->name(), LangElementItem)) continue;
            const XmlAttribute* key = child->findAttribute(LangAttributeName);
            if (key == nullptr || key->value.isNull()) continue;
            std::string folded;
            for (const char* p = key->value.c_str(); *p != '\0'; ++p) {
                folded += char(asciiLower(static_cast<unsigned char>(*p)));
            }
            // Testing for exactly 2 reports a key once, however often it is repeated: "Title",
            // "TITLE" and "title" count 1, 2 and 3, and only the second raises the warning.
            if (++seen[folded] == 2) {
                add(LintFinding::Warning, file,
                    name + " defines " + quote(key->value.c_str()) +
                        " more than once: the first definition is used");
            }
        }

        for (const CatalogueKey& key : catalogueKeys) {
            if (key.shown == KeyShown::Optional) continue;
            if (hasItem(chosen, key.key)) {
                // Only a text that takes arguments is checked as a template; null means that no
                // fault was found.
                const char* fault =
                    key.arguments > 0
                        ? templateFault(catalog.lookup(key.key, false),
                                        key.arguments)
                        : nullptr;
                if (fault != nullptr) {
                    add(LintFinding::Error, file,
                        name + "'s " + quote(key.key) + " " + fault +
                            ": the installer fills in exactly one %s");
                }
                continue;
            }
            // A key that English can supply is only a warning. English itself skips this branch,
            // since it has nothing to fall back on.
            if (!isEnglish && hasItem(english, key.key)) {
                add(LintFinding::Warning, file,
                    name + " lacks " + quote(key.key) +
                        ": the English text is shown");
                continue;
            }
            std::string lack =
                name + " lacks " + quote(key.key) +
                (isEnglish || english == nullptr ? ""
                                                 : ", and so does English");
            // A key nobody can meet in this package is lowered to a warning that gives the reason.
            std::string because = unreachableBecause(key, options, archive_);
            if (!because.empty()) {
                add(LintFinding::Warning, file, lack + ": " + because);
            } else {
                add(LintFinding::Error, file,
                    lack + ": the key is shown in place of its text");
            }
        }

        const char* readme = catalog.lookup(KeyReadmeName, true);
        // Compares addresses, not letters: getting the key's own pointer back counts as having no
        // text, just like null or an empty string. Languages that name the same missing file share
        // one finding.
        if (readme != nullptr && readme != KeyReadmeName && readme[0] != '\0')
            named.name(readme, name + "'s finish page (\"" + KeyReadmeName +
                                   "\"), which opens it when asked to");

        const char* license = catalog.licenseEntryName();
        if (!archive_.entryExists(license)) {
            add(LintFinding::Warning, file,
                name + "'s licence " + quote(license) +
                    " is not in the package: the licence page stays empty");
        }
        // Help opens the online address when there is one; only without it
        // is the help page unpacked.
        const char* url = catalog.lookup(KeyUrlHelp, true);
        // The same test as for the readme, turned round: the help page is required only when no
        // address was found.
        if (url == KeyUrlHelp || url == nullptr || url[0] == '\0') {
            std::string page = catalog.helpPath(EntryHelpPageTemplate);
            if (!archive_.entryExists(page.c_str())) {
                add(LintFinding::Warning, file,
                    name + "'s help page " + quote(page.c_str()) +
                        " is not in the package: Help opens a missing page");
            }
        }
    }
}
