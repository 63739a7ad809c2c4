#include "tools/pack/LintCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/Json.h"
#include "tools/pack/PackageBuilder.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/PackageLint.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "lint";
// A payload directory's own manifest, used when --manifest is not given.
constexpr char DefaultManifest[] = "manifest";
// Lint only reads the package back: the fastest compression will do.
constexpr int LintPackLevel = 1;
constexpr char OptionStrict[] = "--strict";
constexpr char OptionJson[] = "--json";

// The package lint reads: a payload directory packed exactly as `pack`
// would pack it, or a setup or bare package from disk.
class LintTarget {
public:
    int openDirectory(const std::string& directory, const std::string* manifest,
                      const ToolOutput& toolOutput) {
        PackOptions options;
        options.toolOutput = toolOutput;
        options.directory = directory;
        options.level = LintPackLevel;
        options.label = Name;
        options.listEntries = false;
        if (manifest != nullptr) {
            options.manifest = *manifest;
        } else {
            std::error_code ec;
            std::filesystem::path own =
                std::filesystem::path(directory) / DefaultManifest;
            if (std::filesystem::is_regular_file(own, ec)) {
                options.manifest = own.string();
            }
        }
        // Packed into a scratch file and mapped, so that a large payload
        // does not have to fit in memory.
        std::string why;
        if (!scratch_.openScratch(&why)) return reportFault(directory, why);
        PackSummary summary;
        int result = PackageBuilder(options).build(scratch_, 0, &summary);
        if (result != ExitOk) return result;
        if (!scratch_.setLength(summary.packageLength, &why))
            return reportFault(directory, why);
        std::string fault;
        if (!file_.open(scratch_.temporaryPath(), &fault))
            return reportFault(directory,
                               "the packed payload cannot be read: " + fault);
        archive_ = &file_.archive();
        return ExitOk;
    }

    int openFile(const std::string& path) {
        std::string fault;
        if (!file_.open(path, &fault)) return reportFault(path, fault);
        archive_ = &file_.archive();
        return ExitOk;
    }

    PackageArchive& archive() { return *archive_; }

private:
    // Declared before the mapping of it, so that it outlives the mapping.
    OutputFile scratch_;
    PackageFile file_;
    PackageArchive* archive_ = nullptr;
};

std::string findingJson(const LintFinding& finding) {
    std::string text = "{\"file\":" + json::quote(finding.subject);
    if (finding.line > 0) text += ",\"line\":" + json::number(finding.line);
    text +=
        std::string(",\"severity\":") +
        (finding.severity == LintFinding::Error ? "\"error\"" : "\"warning\"") +
        ",\"message\":" + json::quote(finding.message) + "}";
    return text;
}

// -q keeps quiet about warnings, unless --strict makes them faults.
bool shown(const LintFinding& finding, bool strict,
           const ToolOutput& toolOutput) {
    return finding.severity == LintFinding::Error || strict ||
           toolOutput.verbosity != Verbosity::Quiet;
}

}  // namespace

// Prints one line per finding on stdout (with --json one JSON object per
// line). Exit 1 when a finding is an error (a box or a key the user would
// see), or with --strict any finding at all; 0 otherwise. With -q only what
// fails the run is printed.
int lintCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput, {{nullptr, OptionManifest, true},
                                {nullptr, OptionStrict, false},
                                {nullptr, OptionJson, false}});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    if (args.operands().size() != 1) return reportUsage(Name, "wants DIR|FILE");
    const std::string& target = args.operands()[0];

    std::error_code ec;
    bool directory = std::filesystem::is_directory(target, ec);
    if (args.has(OptionManifest) && !directory) {
        return reportUsage(Name, "--manifest goes with a payload directory");
    }
    LintTarget package;
    int opened = directory
                     ? package.openDirectory(target, args.value(OptionManifest),
                                             args.output())
                     : package.openFile(target);
    if (opened != ExitOk) return opened;

    PackageLint lint(package.archive());
    lint.run();
    bool asJson = args.has(OptionJson);
    bool strict = args.has(OptionStrict);
    for (const LintFinding& finding : lint.findings()) {
        if (!shown(finding, strict, args.output())) continue;
        std::printf("%s\n", asJson ? findingJson(finding).c_str()
                                   : formatFinding(finding).c_str());
    }
    if (std::fflush(stdout) != 0) {
        return reportFault("standard output", "cannot write");
    }
    if (lint.hasErrors()) return ExitFault;
    return strict && lint.hasWarnings() ? ExitFault : ExitOk;
}

namespace {

// Readers of the package that load entries side by side with lint's own:
// the reference check loads every language file and XML document.
constexpr unsigned MaxExtraReaders = 3;

// The package of a setup written just now, read through a file stream from
// the package on: lint loads the directory and the entries it checks, one
// at a time per reader, never the whole setup (its trailer and CRC were
// written just now), so memory stays at a few of the largest entries it
// checks.
class BuiltPackage {
public:
    bool open(const std::string& path, uint32_t packageAt,
              uint32_t headLength) {
        if (!stream_.openFile(path.c_str(), StreamFlagsReadShared) ||
            stream_.seek(int32_t(packageAt), SeekBegin) != packageAt)
            return false;
        // The archive reads its directory a few bytes at a time, one read
        // each from a file: the header and directory are read in one piece
        // and the directory parsed from memory; then the same stream object
        // goes back to the file at the package, where every later load
        // seeks from.
        if (headLength > 0) {
            head_.resize(headLength);
            uint32_t done = 0;
            if (!stream_.read(head_.data(), headLength, &done) ||
                done != headLength)
                return false;
            stream_.attachMemory(head_.data(), headLength, nullptr);
        }
        DirectoryFault why;
        archive_.reset(PackageArchive::openArchive(stream_, &why));
        if (!archive_) return false;
        return headLength == 0 ||
               (stream_.openFile(path.c_str(), StreamFlagsReadShared) &&
                stream_.seek(int32_t(packageAt), SeekBegin) == packageAt);
    }
    PackageArchive& archive() { return *archive_; }

private:
    // Declared before the archive, which reads through them.
    std::vector<uint8_t> head_;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> archive_;
};

}  // namespace

int lintBuiltSetup(const std::string& path, const std::string& output,
                   uint32_t packageAt, uint32_t headLength, bool strict,
                   unsigned jobs, const ToolOutput& toolOutput) {
    BuiltPackage package;
    if (!package.open(path, packageAt, headLength))
        return reportFault(output, "the package cannot be read back for lint");
    // A reader that cannot be opened only leaves its share of the loads to
    // the others.
    unsigned threads = jobs ? jobs : std::thread::hardware_concurrency();
    unsigned extra = threads > MaxExtraReaders + 1
                         ? MaxExtraReaders
                         : (threads ? threads - 1 : 0);
    std::vector<std::unique_ptr<BuiltPackage>> readers;
    std::vector<PackageArchive*> archives;
    for (unsigned i = 0; i < extra; ++i) {
        std::unique_ptr<BuiltPackage> reader(new (std::nothrow) BuiltPackage);
        if (!reader || !reader->open(path, packageAt, headLength)) break;
        archives.push_back(&reader->archive());
        readers.push_back(std::move(reader));
    }
    PackageArchive* archive = &package.archive();
    PackageLint lint(*archive);
    lint.loadAlsoThrough(archives);
    lint.run();
    int errors = 0;
    int warnings = 0;
    for (const LintFinding& finding : lint.findings()) {
        ++(finding.severity == LintFinding::Error ? errors : warnings);
        if (shown(finding, strict, toolOutput))
            std::fprintf(stderr, "%s\n", formatFinding(finding).c_str());
    }
    int faults = errors + (strict ? warnings : 0);
    if (faults == 0) return ExitOk;
    std::string found =
        strict ? std::to_string(faults) +
                     (faults == 1 ? " finding" : " findings") + " (--strict)"
               : std::to_string(errors) + (errors == 1 ? " error" : " errors") +
                     " the user would see";
    return reportFault(output, "not built: lint found " + found + "; fix " +
                                   (faults == 1 ? "it" : "them") +
                                   ", or build anyway with --no-lint");
}
