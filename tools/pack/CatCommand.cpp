#include "tools/pack/CatCommand.h"

#include <cstdio>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/Console.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PackageBuilder.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "cat";

// Bytes a terminal would take as commands or that no text holds: control
// characters other than tab, line feed, form feed and carriage return.
// Bytes from 0x80 up pass, so that UTF-8 text shows as itself.
bool isBinary(const uint8_t* bytes, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        uint8_t byte = bytes[i];
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' &&
             byte != '\r') ||
            byte == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

int catCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput, {{"-o", OptionOutput, true}});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    if (args.operands().size() != 2)
        return reportUsage(Name, "wants FILE and NAME");
    const std::string& path = args.operands()[0];
    const std::string& name = args.operands()[1];
    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return reportFault(path, fault);

    PackageArchive& archive = file.archive();
    long index = findEntryByUserName(archive, name);
    uint32_t number = 0;
    if (index < 0)
        return reportFault(path, parseNumberedName(name, &number)
                                     ? "no entry numbered " + name
                                     : "no entry named " + quoteName(name));
    uint32_t size = 0;
    EntryData data(archive.loadEntryAt(uint32_t(index), &size));
    if (!data)
        return reportFault(
            path, "entry " + quoteName(name) + " does not load (damaged data)");
    const std::string* output = args.value(OptionOutput);
    if (output && output->empty()) return reportUsage(Name, "-o needs a file");
    if (output && *output != StandardStreamName)
        return writeOutput(*output, {{data.get(), size}});
    // A program's bytes on a terminal garble it, or drive it through escape
    // sequences: asked for on purpose only.
    if (console::stdoutIsTerminal() && isBinary(data.get(), size))
        return reportFault(path, "entry " + quoteName(name) +
                                     " is binary and standard output is a "
                                     "terminal: redirect it (> FILE), pipe "
                                     "it, or give -o FILE");
    console::setBinaryStdout();
    if ((size && std::fwrite(data.get(), 1, size, stdout) != size) ||
        std::fflush(stdout) != 0)
        return reportFault("standard output", "cannot write");
    return ExitOk;
}
