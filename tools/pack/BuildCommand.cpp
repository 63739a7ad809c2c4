#include "tools/pack/BuildCommand.h"

#include "package/ImageView.h"
#include "package/PackageWriter.h"
#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PackageBuilder.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "build";
constexpr char OptionStub[] = "--stub";
constexpr char OptionPackage[] = "--package";

}  // namespace

int buildCommand(int argc, char** argv) {
    std::vector<OptionRule> rules = {{"-o", OptionOutput, true},
                                     {nullptr, OptionStub, true},
                                     {nullptr, OptionPackage, true}};
    PackageBuilder::addOptionRules(&rules);
    ArgParser args(rules);
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    const std::string* stubPath = args.value(OptionStub);
    if (!stubPath) return reportUsage(Name, "missing --stub STUB");
    const std::string* output = args.value(OptionOutput);
    if (!output || output->empty()) return reportUsage(Name, "missing -o OUT");
    const std::string* packagePath = args.value(OptionPackage);
    const std::vector<std::string>& operands = args.operands();
    if (packagePath) {
        if (!operands.empty())
            return reportUsage(Name, "give DIR or --package, not both");
        if (PackageBuilder::anyOptionGiven(args))
            return reportUsage(Name, "pack options need DIR, not --package");
    } else if (operands.size() != 1) {
        return reportUsage(Name, operands.empty() ? "missing DIR or --package"
                                                  : "more than one DIR");
    }
    PackOptions options;
    std::string why;
    if (!PackageBuilder::readOptions(args, &options, &why))
        return reportUsage(Name, why);

    // Writing the setup replaces the output: it must not be an input.
    FileIdentity target;
    if (identifyFile(*output, &target)) {
        FileIdentity input;
        if (identifyFile(*stubPath, &input) && input == target)
            return reportOutputIsInput(*output, *stubPath);
        if (packagePath && identifyFile(*packagePath, &input) &&
            input == target)
            return reportOutputIsInput(*output, *packagePath);
    }

    std::vector<uint8_t> stub;
    if (!readWholeFile(*stubPath, &stub, &why))
        return reportFault(*stubPath, why);
    // The setup looks for its package in front of a certificate table, so a
    // signed stub would hide the package; signing afterwards keeps it.
    if (carriesCertificateTable(stub.data(), uint32_t(stub.size())))
        return reportFault(*stubPath,
                           "the stub is signed: build with the unsigned "
                           "stub and sign the setup after building it");

    // The package comes from the packer or, through the same reader the setup
    // uses, from an existing package or setup.
    std::vector<uint8_t> built;
    PackageFile existing;
    ByteSpan package{nullptr, 0};
    if (packagePath) {
        if (!existing.open(*packagePath, &why))
            return reportFault(*packagePath, why);
        package = {existing.packageBytes(), existing.packageLength()};
    } else {
        options.directory = operands[0];
        options.output = *output;
        int result = PackageBuilder(options).build(&built);
        if (result != ExitOk) return result;
        package = {built.data(), built.size()};
    }

    // The setup reads its own size as 32 bits.
    if (uint64_t(stub.size()) + package.size + TrailerSize > 0xFFFFFFFFull)
        return reportFault(*output, "the setup would be 4 GiB or more");
    uint8_t trailer[TrailerSize];
    PackageWriter::makeTrailer(package.data, uint32_t(package.size), trailer);
    return writeOutput(
        *output, {{stub.data(), stub.size()}, package, {trailer, TrailerSize}});
}
