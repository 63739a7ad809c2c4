/*
 * Prints the directory of one package or setup to stdout in one of three formats: tab-separated
 * lines by default, an aligned table with totals for -l, or a JSON document. listCommand settles
 * the arguments, opens the file and hands the directory to one printer. The printers use the
 * directory's fields and do not load the contents of entries. Flushing comes last, because it
 * decides whether the run counts as a success.
 */
#include "tools/pack/ListCommand.h"

#include <cstdio>

#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/Json.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "list";
constexpr char OptionLong[] = "--long";
constexpr char OptionJson[] = "--json";

// A name as one tab-separated field: control bytes, bytes above 0x7E and
// the backslash as \xHH, so that any name stays on its line and in its
// field.
std::string fieldText(const std::string& name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up stay positive: 0xC3 gives the
    // indexes 12 and 3, hence \xc3, where a signed char could index before the table.
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Gives "#7" for the entry numbered 7. A named entry goes through fieldText, so its label cannot
// break a line or add a tab.
std::string entryLabel(const PackageEntry& entry) {
    return entry.isNumbered() ? "#" + std::to_string(entry.number)
                              : fieldText(entry.name);
}

void printTabs(const PackageDirectory& directory) {
    uint32_t index = 0;
    for (const PackageEntry& entry : directory.entries) {
        std::printf("%u\t%u\t%u\t%u\t%u\t%s\n", unsigned(index++),
                    unsigned(entry.flags), unsigned(entry.offset),
                    unsigned(entry.storedSize), unsigned(entry.unpackedSize),
                    entryLabel(entry).c_str());
    }
}

// The size an entry gives back: the unpacked size of a compressed one.
uint64_t contentSize(const PackageEntry& entry) {
    // For an entry that is not compressed the stored bytes are the content, so its unpackedSize is
    // not consulted.
    return entry.isCompressed() ? entry.unpackedSize : entry.storedSize;
}

std::string ratioText(uint64_t stored, uint64_t content) {
    char text[16];
    // An empty entry has no ratio, and this return also keeps the division below from dividing by
    // zero. Otherwise 50 stored bytes of 200 give "25.0%".
    if (content == 0) return "-";
    std::snprintf(text, sizeof text, "%.1f%%",
                  100.0 * double(stored) / double(content));
    return text;
}

void printLong(const PackageFile& file, const PackageDirectory& directory) {
    std::printf("%5s  %-1s %10s %10s %7s  %s\n", "index", "", "size", "stored",
                "ratio", "name");
    // The totals are 64 bits wide because the sizes of many entries can add up to more than 32
    // bits hold.
    uint64_t content = 0;
    uint64_t stored = 0;
    uint32_t index = 0;
    for (const PackageEntry& entry : directory.entries) {
        uint64_t size = contentSize(entry);
        content += size;
        stored += entry.storedSize;
        std::printf("%5u  %s %10llu %10u %7s  %s\n", unsigned(index++),
                    entry.isCompressed() ? "z" : "-", (unsigned long long)size,
                    unsigned(entry.storedSize),
                    ratioText(entry.storedSize, size).c_str(),
                    entryLabel(entry).c_str());
    }
    // The last row repeats the column widths of the rows above. Its ratio comes from the two sums,
    // so large entries weigh more than small ones; it is not the mean of the ratios shown.
    std::printf("%5s  %s %10llu %10llu %7s  %zu entries, %s of %u bytes\n", "",
                " ", (unsigned long long)content, (unsigned long long)stored,
                ratioText(stored, content).c_str(), directory.entries.size(),
                file.kind() == PackageFile::Setup ? "package" : "bare package",
                unsigned(file.packageLength()));
}

void printJson(const std::string& path, const PackageFile& file,
               const PackageDirectory& directory) {
    std::printf(
        "{\"file\":%s,\"kind\":\"%s\",\"packageLength\":%u,"
        "\"entries\":[",
        json::quote(path).c_str(),
        file.kind() == PackageFile::Setup ? "setup" : "package",
        unsigned(file.packageLength()));
    // The index also places the commas: entry 0 gets none and each later one starts with a comma,
    // so an empty directory still yields a valid empty array.
    uint32_t index = 0;
    for (const PackageEntry& entry : directory.entries) {
        std::printf(
            "%s\n{\"index\":%u,\"flags\":%u,\"compressed\":%s,"
            "\"offset\":%u,\"storedSize\":%u,\"unpackedSize\":%u,",
            index ? "," : "", unsigned(index), unsigned(entry.flags),
            json::boolean(entry.isCompressed()), unsigned(entry.offset),
            unsigned(entry.storedSize), unsigned(entry.unpackedSize));
        // Either branch closes the object opened above. The name is escaped by json::quote, not by
        // fieldText, which would put its own backslashes into the value.
        if (entry.isNumbered())
            std::printf("\"number\":%u}", unsigned(entry.number));
        else
            std::printf("\"name\":%s}", json::quote(entry.name).c_str());
        ++index;
    }
    std::printf("]}\n");
}

}  // namespace

int listCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput,
                   {{"-l", OptionLong, false}, {nullptr, OptionJson, false}});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    if (args.operands().size() != 1)
        return reportUsage(
            Name, args.operands().empty() ? "missing FILE" : "one FILE only");
    if (args.has(OptionLong) && args.has(OptionJson))
        return reportUsage(Name, "give -l or --json, not both");
    const std::string& path = args.operands()[0];
    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return reportFault(path, fault);

    // The reference points into the archive that file owns, so file has to stay alive until the
    // printer returns.
    const PackageDirectory& directory = *file.archive().directory();
    if (args.has(OptionJson))
        printJson(path, file, directory);
    else if (args.has(OptionLong))
        printLong(file, directory);
    else
        printTabs(directory);
    // Stdout is buffered, so a full disk may not show before the flush. ferror also catches an
    // earlier failed write after which the flush itself succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return reportFault("standard output", "cannot write");
    return ExitOk;
}
