/*
 * Packs one payload directory into a package file. packCommand checks the command line before it
 * opens the output, has PackageBuilder write into the OutputFile, and commits that file after the
 * build has succeeded.
 */
#include "tools/pack/PackCommand.h"

#include "tools/pack/CommandTable.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PackageBuilder.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "pack";

}  // namespace

int packCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    std::vector<OptionRule> rules = {{"-o", OptionOutput, true}};
    // The builder adds its own options here and readOptions reads them back below, so the two have
    // to agree.
    PackageBuilder::addOptionRules(&rules);
    ArgParser args(toolOutput, rules);
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    const std::vector<std::string>& operands = args.operands();
    if (operands.size() != 1)
        return reportUsage(
            Name, operands.empty() ? "missing DIR" : "more than one DIR");
    if (operands[0] == StandardStreamName)
        return reportUsage(Name,
                           "DIR is a folder; a payload cannot come from "
                           "standard input");
    const std::string* output = args.value(OptionOutput);
    if (!output || output->empty()) return reportUsage(Name, "missing -o OUT");
    PackOptions options;
    // options.output lets the builder refuse an output that is also an input.
    options.directory = operands[0];
    options.output = *output;
    std::string why;
    if (!PackageBuilder::readOptions(args, &options, &why))
        return reportUsage(Name, why);

    OutputFile out;
    if (!out.open(*output, &why)) return reportFault(*output, why);
    PackSummary summary;
    int result = PackageBuilder(options).build(out, 0, &summary);
    if (result != ExitOk) return result;
    // The commit needs the final length, which is known once the entries are compressed. The
    // summary follows it, so a failed commit is not announced as a finished package.
    if (!out.commit(summary.packageLength, &why))
        return reportFault(*output, why);
    printSummary(args.output(), Name, summary, 0);
    return ExitOk;
}
