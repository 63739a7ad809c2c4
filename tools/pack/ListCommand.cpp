#include "tools/pack/ListCommand.h"

#include <cstdio>

#include "tools/pack/CommandTable.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "list";

// A name as one tab-separated field: control bytes, bytes above 0x7E and
// the backslash as \xHH, so that any name stays on its line and in its
// field.
std::string fieldText(const std::string& name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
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

}  // namespace

int listCommand(int argc, char** argv) {
    std::string path;
    int status = ExitOk;
    if (!readFileOperand(Name, argc, argv, &path, &status)) return status;
    PackageFile file;
    std::string fault;
    if (!file.open(path, &fault)) return reportFault(path, fault);

    const PackageDirectory* directory = file.archive().directory();
    uint32_t index = 0;
    for (const PackageEntry& entry : directory->entries) {
        std::string name = entry.isNumbered()
                               ? "#" + std::to_string(entry.number)
                               : fieldText(entry.name);
        std::printf("%u\t%u\t%u\t%u\t%u\t%s\n", unsigned(index++),
                    unsigned(entry.flags), unsigned(entry.offset),
                    unsigned(entry.storedSize), unsigned(entry.unpackedSize),
                    name.c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return reportFault("standard output", "cannot write");
    return ExitOk;
}
