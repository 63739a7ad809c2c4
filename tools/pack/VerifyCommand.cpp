#include "tools/pack/VerifyCommand.h"

#include <cstdio>

#include "tools/pack/CommandTable.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ProgressBar.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "verify";

std::string describe(uint32_t index, const PackageEntry& entry) {
    std::string text = "entry " + std::to_string(index) + " ";
    if (entry.isNumbered()) return text + "#" + std::to_string(entry.number);
    return text + quoteName(entry.name);
}

// Why the entry does not load, as far as its directory record tells; the
// load itself has already failed.
std::string loadFault(const PackageEntry& entry, uint32_t packageLength) {
    if (uint64_t(entry.offset) + entry.storedSize > packageLength)
        return "its data runs past the end of the package";
    if (entry.isCompressed())
        return "does not inflate to its unpacked size of " +
               std::to_string(entry.unpackedSize) + " bytes";
    return "cannot be read";
}

}  // namespace

int verifyCommand(int argc, char** argv) {
    std::string path;
    int status = ExitOk;
    if (!readFileOperand(Name, argc, argv, &path, &status)) return status;
    // Opening checks the trailer and the CRC of a setup, then reads the
    // directory.
    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return reportFault(path, fault);

    PackageArchive& archive = file.archive();
    const std::vector<PackageEntry>& entries = archive.directory()->entries;
    // Checked before any entry is inflated: records pointing at one blob
    // would otherwise make a small package take minutes.
    SharedBytes shared;
    if (findSharedBytes(entries, &shared))
        return reportFault(path, describeShared(entries, shared) +
                                     ": the packer never writes such a "
                                     "package");
    uint64_t total = 0;
    for (const PackageEntry& entry : entries) total += entry.storedSize;
    ProgressBar bar(Name, total, entries.size());
    uint64_t done = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t size = 0;
        EntryData data(archive.loadEntryAt(i, &size));
        if (!data) {
            bar.finish();
            return reportFault(path,
                               describe(i, entries[i]) + ": " +
                                   loadFault(entries[i], file.packageLength()));
        }
        done += entries[i].storedSize;
        bar.update(done, i + 1);
    }
    bar.finish();
    std::printf("ok: %u entries, %u bytes\n", unsigned(entries.size()),
                unsigned(file.packageLength()));
    return ExitOk;
}
