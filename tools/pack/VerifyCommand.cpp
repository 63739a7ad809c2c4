#include "tools/pack/VerifyCommand.h"

#include <cstdio>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/Json.h"
#include "package/LittleEndian.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ProgressBar.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "verify";
constexpr char OptionJson[] = "--json";

std::string describe(uint32_t index, const PackageEntry& entry) {
    std::string text = "entry " + std::to_string(index) + " ";
    if (entry.isNumbered()) return text + "#" + std::to_string(entry.number);
    return text + quoteName(entry.name);
}

// Why the entry does not load, as far as its directory record tells; the
// load itself has already failed.
std::string loadFault(const PackageEntry& entry, uint32_t packageLength) {
    if (uint64_t(entry.offset) + entry.storedSize > packageLength)
        return "its data runs past the end of the package: the file ends "
               "before it, cut short?";
    if (entry.isCompressed())
        return "does not inflate to its unpacked size of " +
               std::to_string(entry.unpackedSize) + " bytes";
    return "cannot be read";
}

// "ok", "none" (the header carries 0: nothing to check) or "mismatch" for
// a setup's PE checksum; "" for a bare package.
std::string checksumState(const PackageFile& file, uint32_t* stored,
                          uint32_t* computed) {
    PeLayout layout;
    if (file.kind() != PackageFile::Setup ||
        !readPeLayout(file.fileBytes(), file.fileSize(), &layout))
        return std::string();
    *stored = le32(file.fileBytes() + layout.checksumAt);
    if (*stored == 0) return "none";
    *computed = computePeChecksum(file.fileBytes(), file.fileSize(), layout);
    return *stored == *computed ? "ok" : "mismatch";
}

}  // namespace

int verifyCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput, {{nullptr, OptionJson, false}});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    if (args.operands().size() != 1)
        return reportUsage(
            Name, args.operands().empty() ? "missing FILE" : "one FILE only");
    const std::string& path = args.operands()[0];
    const bool asJson = args.has(OptionJson);
    // The fault goes to stderr as always; with --json the document on
    // stdout says it too, so that a script reads one place.
    auto failed = [&](const std::string& fault) {
        if (asJson)
            std::printf("{\"file\":%s,\"ok\":false,\"fault\":%s}\n",
                        json::quote(path).c_str(), json::quote(fault).c_str());
        return reportFault(path, fault);
    };
    // Opening checks the trailer and the CRC of a setup, then reads the
    // directory.
    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return failed(fault);

    PackageArchive& archive = file.archive();
    const std::vector<PackageEntry>& entries = archive.directory()->entries;
    // Checked before any entry is inflated: records pointing at one blob
    // would otherwise make a small package take minutes.
    SharedBytes shared;
    if (findSharedBytes(entries, &shared))
        return failed(describeShared(entries, shared) +
                      ": the packer never writes such a package");
    uint64_t total = 0;
    for (const PackageEntry& entry : entries) total += entry.storedSize;
    ProgressBar bar(args.output(), Name, total, entries.size());
    uint64_t done = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t size = 0;
        EntryData data(archive.loadEntryAt(i, &size));
        if (!data) {
            bar.finish();
            return failed(describe(i, entries[i]) + ": " +
                          loadFault(entries[i], file.packageLength()));
        }
        done += entries[i].storedSize;
        bar.update(done, i + 1);
    }
    bar.finish();
    // A checksum that does not match is no reason to refuse the setup
    // (Windows checks it only for drivers), but it says the file changed
    // after it was built, or that it was built without filling it in.
    uint32_t stored = 0, computed = 0;
    const std::string checksum = checksumState(file, &stored, &computed);
    if (checksum == "mismatch" && args.output().verbosity != Verbosity::Quiet) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "warning: the PE checksum in its header (0x%08x) does "
                      "not match the file (0x%08x)",
                      unsigned(stored), unsigned(computed));
        std::fprintf(stderr, "%s: %s\n", ToolName,
                     withoutControls(path + ": " + text).c_str());
    }
    if (asJson)
        std::printf(
            "{\"file\":%s,\"ok\":true,\"kind\":\"%s\",\"entries\":%u,"
            "\"bytes\":%u%s}\n",
            json::quote(path).c_str(),
            file.kind() == PackageFile::Setup ? "setup" : "package",
            unsigned(entries.size()), unsigned(file.packageLength()),
            checksum.empty()
                ? ""
                : (",\"checksum\":" + json::quote(checksum)).c_str());
    else if (args.output().verbosity != Verbosity::Quiet)
        std::printf("ok: %u entries, %u bytes\n", unsigned(entries.size()),
                    unsigned(file.packageLength()));
    if (std::fflush(stdout) != 0)
        return reportFault("standard output", "cannot write");
    return ExitOk;
}
