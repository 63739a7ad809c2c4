#include "tools/pack/LintCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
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

// The package lint reads: a payload directory packed in memory exactly as
// `pack` would pack it, or a setup or bare package from disk.
class LintTarget {
public:
    int openDirectory(const std::string& directory,
                      const std::string* manifest) {
        PackOptions options;
        options.directory = directory;
        options.level = LintPackLevel;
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
        PackageBuilder builder(options);
        int result = builder.build(&bytes_);
        if (result != ExitOk) return result;
        stream_.attachMemory(bytes_.data(), uint32_t(bytes_.size()), nullptr);
        memoryArchive_.reset(PackageArchive::openArchive(stream_));
        if (!memoryArchive_) {
            return reportFault(directory, "the packed payload cannot be read");
        }
        archive_ = memoryArchive_.get();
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
    std::vector<uint8_t> bytes_;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> memoryArchive_;
    PackageFile file_;
    PackageArchive* archive_ = nullptr;
};

}  // namespace

// Prints one line per finding on stdout. Exit 1 when a finding is an error
// (a box or a key the user would see), 0 otherwise, warnings or not.
int lintCommand(int argc, char** argv) {
    ArgParser args({{nullptr, OptionManifest, true}});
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
                     ? package.openDirectory(target, args.value(OptionManifest))
                     : package.openFile(target);
    if (opened != ExitOk) return opened;

    PackageLint lint(package.archive());
    lint.run();
    for (const LintFinding& finding : lint.findings()) {
        std::printf("%s\n", formatFinding(finding).c_str());
    }
    if (std::fflush(stdout) != 0) {
        return reportFault("standard output", "cannot write");
    }
    return lint.hasErrors() ? ExitFault : ExitOk;
}
