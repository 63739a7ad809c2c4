/*
 * Builds a package from a payload directory and writes it into a sink. The scanner lists the
 * items, their files are looked up, and the output is compared with the inputs before anything is
 * written. Names and numbers alone fix how long the header and directory will be, so the packer
 * can stream compressed data behind that space; the finished header and directory then fill it.
 * Item i, its identity, its size and its two records share one index throughout, so none of these
 * lists may be reordered alone.
 */
#include "tools/pack/PackageBuilder.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "package/PackageArchive.h"
#include "package/PackageWriter.h"
#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/ParallelPacker.h"
#include "tools/pack/PayloadScanner.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr unsigned long MaxJobs = 256;
// Files one thread looks up before another is worth starting: a look-up
// costs a few microseconds (a walk of the path), starting a thread tens.
constexpr size_t LookUpsPerThread = 256;

// Each item's identity and size (UnknownSize where the look-up fails: the
// packer then reports the file as it reads it). A payload of thousands of
// files would wait on one look-up after the other before anything is
// packed: the items are shared out in runs among up to `jobs` threads.
void lookUpFiles(const std::vector<PayloadItem>& items, unsigned jobs,
                 std::vector<FileIdentity>* identities,
                 std::vector<int64_t>* sizes) {
    identities->assign(items.size(), FileIdentity());
    sizes->assign(items.size(), ParallelPacker::UnknownSize);
    unsigned threads = jobs ? jobs : std::thread::hardware_concurrency();
    // With 1000 items this gives 1000 / 256 + 1 = 4, so at most four threads start, each with a
    // run of 250. Fewer than 256 items stay on the calling thread.
    size_t worthwhile = items.size() / LookUpsPerThread + 1;
    // hardware_concurrency may return 0 when the count is not known, and the division below needs
    // at least one thread.
    if (threads == 0) threads = 1;
    if (threads > worthwhile) threads = unsigned(worthwhile);
    // Rounded up so that the runs cover the whole list; the last one may be shorter, which the
    // std::min in the lambda allows for.
    size_t run = (items.size() + threads - 1) / threads;
    // Each thread writes just the slots of its own run, and both vectors already have their full
    // length, so no lock is needed.
    auto lookUp = [&items, identities, sizes, run](size_t first) {
        size_t end = std::min(items.size(), first + run);
        for (size_t i = first; i < end; ++i) {
            uint64_t size = 0;
            if (identifyFile(items[i].source, &(*identities)[i], &size))
                (*sizes)[i] = int64_t(size);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(lookUp, t * run);
    // The calling thread takes the first run itself. The joins must come before the return, since
    // the helpers write into the caller's vectors.
    lookUp(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void PackageBuilder::addOptionRules(std::vector<OptionRule>* rules) {
    rules->push_back({nullptr, OptionLevel, true});
    rules->push_back({nullptr, OptionManifest, true});
    rules->push_back({"-j", OptionJobs, true});
}

bool PackageBuilder::anyOptionGiven(const ArgParser& args) {
    return args.has(OptionLevel) || args.has(OptionManifest) ||
           args.has(OptionJobs);
}

bool PackageBuilder::readOptions(const ArgParser& args, PackOptions* options,
                                 std::string* why) {
    // An option that was not given leaves its field in options as the caller set it.
    options->toolOutput = args.output();
    unsigned long number = 0;
    if (const std::string* level = args.value(OptionLevel)) {
        if (!parseNumber(*level, 0, 9, &number)) {
            *why = "--level wants a number from 0 to 9, not " + *level;
            return false;
        }
        options->level = int(number);
    }
    if (const std::string* jobs = args.value(OptionJobs)) {
        if (!parseNumber(*jobs, 1, MaxJobs, &number)) {
            *why = "--jobs wants a number from 1 to " +
                   std::to_string(MaxJobs) + ", not " + *jobs;
            return false;
        }
        options->jobs = unsigned(number);
    }
    if (const std::string* manifest = args.value(OptionManifest))
        options->manifest = *manifest;
    return true;
}

int reportOutputIsInput(const std::string& output, const std::string& input) {
    return reportFault(output, "is also an input (" + input +
                                   "): writing it would replace that input");
}

PackageBuilder::PackageBuilder(const PackOptions& options)
    : options_(options) {}

PackageBuilder::~PackageBuilder() = default;

int PackageBuilder::build(PackageSink& sink, uint64_t base,
                          PackSummary* summary) {
    PayloadScanner scanner(options_.directory);
    bool scanned = options_.manifest.empty()
                       ? scanner.scanAll()
                       : scanner.scanManifest(options_.manifest);
    if (!scanned) return reportFault(scanner.faultFile(), scanner.fault());

    const std::vector<PayloadItem>& items = scanner.items();
    FileIdentity output;
    // When the output does not exist yet it cannot be an input, so the comparisons are skipped.
    // They are also skipped when options_.output is empty.
    const bool outputExists =
        !options_.output.empty() &&
        identifyFile(std::filesystem::path(options_.output), &output);
    FileIdentity input;
    if (outputExists && !options_.manifest.empty() &&
        identifyFile(std::filesystem::path(options_.manifest), &input) &&
        input == output)
        return reportOutputIsInput(options_.output, options_.manifest);
    // One look-up per file gives its identity and the size the packer
    // plans with.
    std::vector<FileIdentity> identities;
    // The packer gets a pointer to this vector, so it has to outlive the run.
    std::vector<int64_t> sizes;
    lookUpFiles(items, options_.jobs, &identities, &sizes);
    // Checked before packing starts, so a payload that contains its own output is refused without
    // compressing anything.
    for (size_t i = 0; outputExists && i < items.size(); ++i) {
        if (identities[i] == output)
            return reportOutputIsInput(options_.output, items[i].label);
    }
    // Flags, numbers and names are filled in first because directoryEnd works from them; the sizes
    // are still unknown and follow after packing.
    std::vector<PackageWriter::Record> records(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        records[i].flags = items[i].numbered ? EntryNumbered : 0;
        records[i].number = items[i].number;
        records[i].name = items[i].name;
    }
    // Offset of the first data byte, counted from the start of the package and not of the sink;
    // base is added when the packer runs.
    uint64_t dataStart = PackageWriter::directoryEnd(records);
    if (dataStart > 0xFFFFFFFFull)
        return reportFault(options_.directory,
                           "the package would be 4 GiB or more");

    ParallelPacker packer(items, options_.level, options_.jobs);
    packer.knownSizes(&sizes);
    if (options_.listEntries &&
        options_.toolOutput.verbosity == Verbosity::Verbose) {
        packer.onEntryWritten([&items](size_t item,
                                       const PackageWriter::Record& record,
                                       uint64_t size) {
            std::string name = items[item].numbered
                                   ? "#" + std::to_string(items[item].number)
                                   : items[item].name;
            std::fprintf(stderr, "%s: %llu -> %u bytes%s\n", name.c_str(),
                         (unsigned long long)size, unsigned(record.storedSize),
                         record.flags & EntryCompressed ? "" : ", stored");
        });
    }
    std::vector<PackageWriter::Record> packed;
    uint64_t dataSize = 0;
    if (!packer.run(sink, base + dataStart, options_.label, options_.toolOutput,
                    &packed, &dataSize))
        return reportFault(packer.faultFile(), packer.fault());
    for (size_t i = 0; i < items.size(); ++i) {
        // The packer's flags are added with OR, so that EntryNumbered, set before packing,
        // survives beside flags such as EntryCompressed.
        records[i].flags = uint16_t(records[i].flags | packed[i].flags);
        records[i].storedSize = packed[i].storedSize;
        records[i].unpackedSize = packed[i].unpackedSize;
    }

    // The header's tag names the tool that wrote the package.
    std::vector<uint8_t> head;
    // The result has to be exactly dataStart bytes long, since the data already lies there. A name
    // or number changed in records after directoryEnd would leave a gap or overwrite the first
    // entry.
    if (!PackageWriter::headerAndDirectory(ToolName, records, dataSize, &head))
        return reportFault(options_.directory,
                           "the package would be 4 GiB or more");
    std::string why;
    if (!sink.writeAt(base, head.data(), head.size(), &why))
        return reportFault("the output", why);
    summary->entries = items.size();
    summary->bytesIn = packer.bytesIn();
    // With a head of 100 bytes and 900 bytes of data this is 1000; base is not included.
    summary->packageLength = head.size() + dataSize;
    summary->headLength = head.size();
    return ExitOk;
}

int PackageBuilder::build(std::vector<uint8_t>* package) {
    MemorySink sink;
    PackSummary summary;
    int result = build(sink, 0, &summary);
    if (result != ExitOk) return result;
    // Makes the buffer exactly as long as the package. On a fault the function has already
    // returned, and the caller's vector is unchanged.
    sink.bytes().resize(size_t(summary.packageLength));
    *package = std::move(sink.bytes());
    return ExitOk;
}

void printSummary(const ToolOutput& toolOutput, const std::string& label,
                  const PackSummary& summary, uint64_t setupLength) {
    if (toolOutput.verbosity == Verbosity::Quiet) return;
    uint64_t bytesOut = summary.packageLength;
    // An empty payload counts as 100% instead of dividing by zero. Otherwise 500 bytes out of 2000
    // in give 25.0%, with the header and directory included in the bytes out.
    double ratio = summary.bytesIn
                       ? 100.0 * double(bytesOut) / double(summary.bytesIn)
                       : 100.0;
    std::string setup;
    if (setupLength)
        setup = "; setup " + std::to_string(setupLength) + " bytes";
    std::fprintf(
        stderr, "%s: %zu entries, %llu bytes in, %llu bytes out (%.1f%%)%s\n",
        label.c_str(), summary.entries, (unsigned long long)summary.bytesIn,
        (unsigned long long)bytesOut, ratio, setup.c_str());
}
