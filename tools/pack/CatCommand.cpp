#include "tools/pack/CatCommand.h"

#include <cstdio>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/Console.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "cat";

}  // namespace

int catCommand(int argc, char** argv) {
    ArgParser args({});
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
    console::setBinaryStdout();
    if ((size && std::fwrite(data.get(), 1, size, stdout) != size) ||
        std::fflush(stdout) != 0)
        return reportFault("standard output", "cannot write");
    return ExitOk;
}
