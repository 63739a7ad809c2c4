/*
 * Runs the built tool's xml command on small catalogues and compares exit code, stdout and stderr
 * with a table. Each row's text goes into a fresh scratch directory, the tool reads it from there,
 * and its captured output comes back in a ToolRun. Exit code 0 goes with the tree on stdout, 1
 * with a message about the file, 2 with a wrong number of arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "ToolRunner.h"

namespace {

// Strips a whole run of CR and LF, not just one; the empty check comes first because back() needs
// a character.
std::string withoutTrailingNewline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct XmlCommandCase {
    const char* what;
    const char* content;  // null: no file is written
    int exitCode;
    const char* out;
    const char* err;  // FILE stands for the file's path
};

const XmlCommandCase kCases[] = {
    {"a catalogue is written back as the setup reads it",
     "<!ENTITY nl \"&#0d;\"!>\n<translation>\n<item name=\"a b\">x &amp; "
     "y&nl;</item>\n<item name=c/>\n<item><![CDATA[<b>]]></item>\n"
     "</translation>\ntrailing",
     0,
     // The root writes only its children; an element writes all its text
     // before its children.
     "<translation>\n\n\n\n<item name=\"a b\">x & y\r</item><item name=c />"
     "<item><b></item></translation>",
     ""},
    {"a parse error shows the catalogue box's text", "<a>\n<b></a>", 1, "",
     "FILE:2: error: Couldn't parse XML : close tag has different name to open "
     "tag, tag "
     "opened on line 2 of file FILE"},
    {"an error at the end names the open tag's line", "\n\n<item>", 1, "",
     "FILE:3: error: Couldn't parse XML : open/close tags do not have equal "
     "count, tag on "
     "line 3 of file FILE still open"},
};

TEST(XmlCommand, ShowsTheTreeOrTheParseError) {
    for (const XmlCommandCase& c : kCases) {
        ScratchDir dir;
        dir.write("doc.lng", std::string(c.content));
        ToolRun run = runTool({"xml", dir.at("doc.lng")});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        std::string err = c.err;
        // The path is known only at run time, and a message names it twice, so the search repeats
        // until no placeholder is left.
        for (size_t file = err.find("FILE"); file != std::string::npos;
             file = err.find("FILE"))
            err.replace(file, 4, dir.at("doc.lng"));
        EXPECT_EQ(withoutTrailingNewline(run.err), err) << c.what;
    }
}

TEST(XmlCommand, RefusesAMissingFileAndAWrongCommandLine) {
    ScratchDir dir;
    ToolRun missing = runTool({"xml", dir.at("absent.lng")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos)
        << missing.err;
    EXPECT_EQ(runTool({"xml"}).exitCode, 2);
    EXPECT_EQ(runTool({"xml", "a", "b"}).exitCode, 2);
}

}  // namespace
