/*
 * Writes the chosen entries of a package below a folder, with the refusals placed before the
 * writes. The arguments give a name prefix or an entry number; one pass over the directory picks
 * the matching entries, checks the names of named ones and sums the sizes. Only then is the target
 * folder created, and a TreeWriter checks the chosen names before the free space is compared. The
 * last loop loads and writes one entry at a time, moves the progress bar and stops at the first
 * fault.
 */
#include "tools/pack/ExtractCommand.h"

#include <filesystem>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/ConfinedFiles.h"
#include "package/EntryName.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ProgressBar.h"
#include "tools/pack/ToolMessages.h"

namespace fs = std::filesystem;

namespace {

constexpr char Name[] = "extract";
constexpr char OptionDirectory[] = "--directory";
constexpr char OptionShared[] = "--allow-shared";

// Where below DIR an entry goes: its name, or "/#N" for a numbered entry,
// which has none.
std::string writtenName(const PackageEntry& entry) {
    return entry.isNumbered() ? "/#" + std::to_string(entry.number)
                              : entry.name;
}

}  // namespace

int extractCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput, {{"-C", OptionDirectory, true},
                                {nullptr, OptionShared, false}});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    const std::vector<std::string>& operands = args.operands();
    if (operands.empty() || operands.size() > 2)
        return reportUsage(Name, operands.empty()
                                     ? "missing FILE"
                                     : "wants FILE and PREFIX only");
    const std::string* target = args.value(OptionDirectory);
    if (!target || target->empty()) return reportUsage(Name, "missing -C DIR");
    if (*target == StandardStreamName)
        return reportUsage(Name,
                           "-C wants a folder; for one entry on "
                           "standard output use cat");
    const std::string& path = operands[0];
    std::string prefix = operands.size() > 1 ? operands[1] : std::string();
    uint32_t wantedNumber = 0;
    // Tested before the slash is added below: a number must stay as typed, while any other operand
    // becomes the start of a name.
    bool numbered = parseNumberedName(prefix, &wantedNumber);
    // Names begin with "/": "files/a" means "/files/a".
    if (!prefix.empty() && !numbered && prefix[0] != '/') prefix = "/" + prefix;

    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return reportFault(path, fault);
    PackageArchive& archive = file.archive();
    // A reference into the archive's directory, not a copy; the passes below refer to entries by
    // their index in it.
    const std::vector<PackageEntry>& entries = archive.directory()->entries;

    // Entries sharing bytes let a small package write without end; they are
    // written only when asked for.
    SharedBytes shared;
    if (!args.has(OptionShared) && findSharedBytes(entries, &shared))
        return reportFault(path, describeShared(entries, shared) + " (" +
                                     OptionShared +
                                     " extracts it all the same)");

    // Every name is checked before the first file is written, so a package
    // with one hostile name writes nothing at all.
    std::vector<uint32_t> chosen;
    entryname::NameClashes clashes;
    // Two sums with different uses: total counts stored bytes for the progress bar, needed counts
    // the bytes that reach the disk. A compressed entry stored in 400 bytes that unpacks to 1000
    // adds 400 to one and 1000 to the other.
    uint64_t total = 0;
    uint64_t needed = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& entry = entries[i];
        // Numbered entries skip the name checks: writtenName builds their file name from the
        // number alone. The search goes on after a match, so several entries with the same number
        // are all chosen.
        if (numbered) {
            if (entry.isNumbered() && entry.number == wantedNumber) {
                chosen.push_back(i);
                total += entry.storedSize;
                needed += entry.isCompressed() ? entry.unpackedSize
                                               : entry.storedSize;
            }
            continue;
        }
        // The prefix is compared as plain text, not by folder: "/files/a" also picks "/files/abc".
        // An empty prefix matches every named entry, and numbered ones are passed over.
        if (entry.isNumbered() || entry.name.compare(0, prefix.size(), prefix))
            continue;
        if (const char* why = entryname::pathFault(entry.name))
            return reportFault(
                path, "entry " + quoteName(entry.name) + " refused: " + why);
        // On a Windows disk the second would replace the first. An exact
        // repeat is written again, so the last one wins, as with cat.
        std::string part, earlier;
        // Only names that matched the prefix are added, so an entry that is not being extracted
        // cannot cause a clash.
        switch (clashes.add(entry.name, &part, &earlier)) {
        case entryname::NameClashes::NoClash:
        case entryname::NameClashes::SameName: break;
        case entryname::NameClashes::FileAndDirectory:
            return reportFault(path, "entry " + quoteName(entry.name) +
                                         " refused: " + quoteName(part) +
                                         " would be a file and a directory");
        case entryname::NameClashes::CaseOnly:
            return reportFault(path, "entry " + quoteName(entry.name) +
                                         " refused: " + quoteName(part) +
                                         " and " + quoteName(earlier) +
                                         " would be one file on a Windows "
                                         "disk");
        }
        chosen.push_back(i);
        total += entry.storedSize;
        needed += entry.isCompressed() ? entry.unpackedSize : entry.storedSize;
    }
    // A prefix that matches nothing is most likely a typing error; a package
    // without named entries simply has nothing to write.
    if (chosen.empty() && numbered)
        return reportFault(path, "no entry numbered " + prefix);
    // With no prefix an empty choice is no fault: the run goes on, creates the folder and returns
    // ExitOk.
    if (chosen.empty() && !prefix.empty())
        return reportFault(path, "no entry begins with " + quoteName(prefix));

    fs::path root(*target);
    std::error_code made;
    // The error code is tested rather than the result, which is also false when the folder already
    // exists.
    fs::create_directories(root, made);
    if (made)
        return reportFault(*target,
                           "cannot create the directory: " + made.message());
    TreeWriter writer(root);
    FileIdentity package;
    // The package's own file is made known to the writer before any check or write; standard input
    // has no path to identify.
    if (path != StandardStreamName && identifyFile(fs::path(path), &package))
        writer.protect(package);
    // A separate pass, so that a name refused for the last entry is reported before the first one
    // is written.
    for (uint32_t index : chosen) {
        std::string why;
        const std::string name = writtenName(entries[index]);
        if (!writer.check(name, &why))
            return reportFault(*target, quoteName(name) + ": " + why);
    }
    fs::space_info space = fs::space(root, made);
    // If the free space cannot be read, the test is skipped and the extraction goes ahead.
    if (!made && needed > space.available)
        return reportFault(*target,
                           "the entries need " + std::to_string(needed) +
                               " bytes, the disk has " +
                               std::to_string(space.available) + " free");

    ProgressBar bar(args.output(), Name, total, chosen.size());
    // The bar's line is ended before a fault is reported.
    auto fail = [&bar](const std::string& file, const std::string& what) {
        bar.finish();
        return reportFault(file, what);
    };
    uint64_t done = 0;
    // Indices were collected in directory order and must be written in it: for a repeated name the
    // later entry has to come last.
    for (size_t n = 0; n < chosen.size(); ++n) {
        const PackageEntry& entry = entries[chosen[n]];
        const std::string name = writtenName(entry);
        uint32_t size = 0;
        EntryData data(archive.loadEntryAt(chosen[n], &size));
        if (!data)
            return fail(path, "entry " + quoteName(name) +
                                  " does not load (damaged data)");
        std::string why;
        if (!writer.write(name, data.get(), size, &why))
            return fail(*target, quoteName(name) + ": " + why);
        // Stored size again, as in total, so the bar reaches exactly its end after the last entry.
        done += entry.storedSize;
        bar.update(done, n + 1);
    }
    return ExitOk;
}
