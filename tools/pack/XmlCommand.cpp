#include "tools/pack/XmlCommand.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/TextString.h"
#include "tools/pack/ArgParser.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/Console.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/ToolMessages.h"
#include "xml/ParseErrorText.h"
#include "xml/XmlDocument.h"

namespace {

constexpr char Name[] = "xml";

}  // namespace

// Reads FILE the way the setup reads a language file from disk (a file
// stream with the shared-read flags, one XmlDocument) and shows the result:
// the tree written back as markup, or the text of the setup's error box.
int xmlCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    ArgParser args(toolOutput, {});
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    if (args.operands().size() != 1) return reportUsage(Name, "wants FILE");
    const std::string& path = args.operands()[0];

    ByteStream stream;
    std::vector<uint8_t> input;
    if (path == StandardStreamName) {
        // Standard input is read whole and parsed from memory.
        std::string why;
        if (!readWholeFile(path, &input, &why)) return reportFault(path, why);
        if (input.empty() ||
            !stream.attachMemory(input.data(), uint32_t(input.size()), nullptr))
            return reportFault(path, "empty input: no document");
    } else if (std::error_code ec; !std::filesystem::is_regular_file(
                   std::filesystem::status(path, ec))) {
        // Checked before the open, which would wait for a FIFO's writer.
        return reportFault(path, std::filesystem::exists(path, ec)
                                     ? notAFile()
                                     : "cannot open");
    } else if (!stream.openFile(path.c_str(), StreamFlagsReadShared)) {
        // The setup would go on and report "out of memory" for a file it
        // cannot open; the tool says what really happened.
        return reportFault(path, "cannot open");
    }
    XmlDocument document;
    int32_t line = 0;
    int32_t code = document.load(stream, &line);
    if (code != 0) {
        // FILE:LINE: first, where editors and CI look for it.
        std::string message = parseErrorText(code, line, path.c_str());
        if (line > 0)
            std::fprintf(stderr, "%s:%d: error: %s\n", path.c_str(), int(line),
                         message.c_str());
        else
            std::fprintf(stderr, "%s: error: %s\n", path.c_str(),
                         message.c_str());
        return ExitFault;
    }

    TextString markup = document.root()->toXml();
    console::setBinaryStdout();
    if ((markup.length() != 0 && std::fwrite(markup.c_str(), 1, markup.length(),
                                             stdout) != markup.length()) ||
        std::fflush(stdout) != 0) {
        return reportFault("standard output", "cannot write");
    }
    return ExitOk;
}
