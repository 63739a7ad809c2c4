#pragma once

#include <string>
#include <vector>

class InstallOptions;
class PackageArchive;

// One thing lint found. An error is what the setup would show the user as
// an error box, or a key in place of a text in a situation the package's
// install options allow; everything else is a warning.
struct LintFinding {
    enum Severity { Warning, Error };
    Severity severity;
    std::string subject;  // the entry it concerns, or "package"
    std::string message;
    int line = 0;  // the line of the entry it concerns; 0 for none
};

// "SUBJECT:LINE: error: MESSAGE" or "SUBJECT: warning: MESSAGE" (the line
// where there is one), the form editors and CI annotate.
std::string formatFinding(const LintFinding& finding);

// Reads a package the way the setup does (its install options, its language
// catalogue with discovery, selection and lookup) and lists what a release
// team should hear about before it ships: language files that do not parse,
// languages offered twice, installer keys a language lacks or defines twice,
// templates the installer cannot fill, licences and help pages that are
// named but not carried, files below the destination that a link, a
// registry entry or a finishing action points at but the package does not
// carry, entry names Windows cannot create or that differ
// only in letter case, and an install options document that is missing or
// does not parse.
class PackageLint {
public:
    explicit PackageLint(PackageArchive& archive);
    virtual ~PackageLint();
    PackageLint(const PackageLint&) = delete;
    PackageLint& operator=(const PackageLint&) = delete;

    // More readers of the same package (each over a stream of its own),
    // through which the checks that load many entries load them on threads
    // of their own; they must outlive run().
    void loadAlsoThrough(const std::vector<PackageArchive*>& archives) {
        extraReaders_ = archives;
    }

    // Runs every check once; findings in the order of the package.
    void run();

    const std::vector<LintFinding>& findings() const { return findings_; }
    bool hasErrors() const;
    bool hasWarnings() const;

private:
    class Discovery;
    class NamedFiles;

    void checkEntryNames();
    void checkInstallOptions();
    void checkReferences();
    void checkLanguages(const InstallOptions& options, NamedFiles& named);
    void add(LintFinding::Severity severity, const std::string& subject,
             const std::string& message, int line = 0);

    PackageArchive& archive_;
    std::vector<PackageArchive*> extraReaders_;
    std::vector<LintFinding> findings_;
};
