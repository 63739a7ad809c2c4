#include "tools/pack/PackageBuilder.h"

#include "package/PackageWriter.h"
#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/ParallelPacker.h"
#include "tools/pack/PayloadScanner.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr unsigned long MaxJobs = 256;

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

int PackageBuilder::build(std::vector<uint8_t>* package) {
    PayloadScanner scanner(options_.directory);
    bool scanned = options_.manifest.empty()
                       ? scanner.scanAll()
                       : scanner.scanManifest(options_.manifest);
    if (!scanned) return reportFault(scanner.faultFile(), scanner.fault());

    const std::vector<PayloadItem>& items = scanner.items();
    FileIdentity output;
    if (!options_.output.empty() &&
        identifyFile(std::filesystem::path(options_.output), &output)) {
        FileIdentity input;
        if (!options_.manifest.empty() &&
            identifyFile(std::filesystem::path(options_.manifest), &input) &&
            input == output)
            return reportOutputIsInput(options_.output, options_.manifest);
        for (const PayloadItem& item : items)
            if (identifyFile(item.source, &input) && input == output)
                return reportOutputIsInput(options_.output, item.label);
    }
    ParallelPacker packer(items, options_.level, options_.jobs);
    std::vector<PackedData> packed;
    if (!packer.run(&packed))
        return reportFault(packer.faultFile(), packer.fault());

    // The header's tag names the tool that wrote the package.
    PackageWriter writer(ToolName);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].numbered)
            writer.addNumbered(items[i].number, std::move(packed[i]));
        else
            writer.addNamed(items[i].name, std::move(packed[i]));
    }
    if (!writer.build(package))
        return reportFault(options_.directory,
                           "the package would be 4 GiB or more");
    return ExitOk;
}
