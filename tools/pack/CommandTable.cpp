/*
 * Holds the one table that ties a command's name to its function and its help texts, and prints
 * help from it. findCommand looks a name up for dispatch and for showCommandHelp, printUsage lists
 * the rows, and printCommandHelp shows one row in full. The table is constant, so the pointers
 * handed out stay valid for the whole run. readFileOperand stands apart from the table: it does
 * the shared argument handling for a command that takes one FILE and has no options of its own.
 */
#include "tools/pack/CommandTable.h"

#include "tools/pack/ArgParser.h"
#include "tools/pack/BuildCommand.h"
#include "tools/pack/CatCommand.h"
#include "tools/pack/ExtractCommand.h"
#include "tools/pack/LintCommand.h"
#include "tools/pack/ListCommand.h"
#include "tools/pack/PackCommand.h"
#include "tools/pack/ToolMessages.h"
#include "tools/pack/VerifyCommand.h"
#include "tools/pack/XmlCommand.h"

namespace {

// The details texts are printed through %s with nothing added, so a percent sign needs no doubling
// and each text must end with its own line feed. build accepts the same pack options through
// PackageBuilder, so a change to the options here concerns its help and synopsis too.
const char PackDetails[] =
    "Writes a DAF version 2 package of every regular file below DIR. An\n"
    "entry's name is \"/\" and the file's path below DIR with forward\n"
    "slashes; entries are sorted by name bytes. Each entry is compressed\n"
    "with zlib unless that does not make it smaller; then it is stored as\n"
    "it is. An entry larger than 128 KiB is compressed in 128 KiB blocks\n"
    "on several cores, joined into one zlib stream. The payload is read and\n"
    "written in a bounded window, so memory stays far below its size. The\n"
    "same input gives a byte-identical package, whatever the job count.\n"
    "Ends with one line on stderr: entries, bytes in, bytes out, ratio.\n"
    "\n"
    "  -o, --output OUT   the package to write (replaced only on success;\n"
    "                     \"-\" writes it to standard output)\n"
    "  --level N          zlib level 0..9 (default 9)\n"
    "  --manifest FILE    pack exactly the files FILE lists, in its order\n"
    "  -j, --jobs N       compress on N threads (default: one per core)\n"
    "\n"
    "Refused before anything is written: a name longer than 79 bytes, a\n"
    "byte outside printable ASCII (0x20..0x7E), a backslash or a colon, a\n"
    "segment that is empty, \".\" or \"..\" or ends in a dot or a space, two\n"
    "names that differ only in letter case, a symbolic link, anything but a\n"
    "regular file or a directory.\n"
    "\n"
    "Manifest: one entry per line, paths relative to DIR.\n"
    "  ; a comment (blank lines are ignored too)\n"
    "  /res/installoptions.xml   a file; the leading \"/\" is optional\n"
    "  /date stored              never compressed\n"
    "  /files                    every file below a directory, sorted\n"
    "  #7 bin/extra.dat          a numbered entry (number 7) holding the file\n"
    "  \"/files/a b.txt\"          double quotes keep blanks or a leading #\n"
    "Files the manifest does not list (the manifest itself, notes, ...) are\n"
    "not packed.\n";

// The 24 bytes of the trailer are the 16 characters of the magic, then length and CRC as four
// little-endian bytes each, as writeTrailer lays them out. OUT stays as it was on a lint error
// because buildCommand lints the temporary file and returns before commit. It also refuses
// --strict together with --no-lint, and pack options together with --package.
const char BuildDetails[] =
    "Writes a setup: the bytes of STUB (the setup program), then the\n"
    "package of DIR (made as by pack, with the same options) or the package\n"
    "held in FILE (a bare package or another setup), then the 24-byte\n"
    "trailer (\"LyrentaInstaller\", package length, CRC-32/MPEG-2).\n"
    "\n"
    "Before the setup replaces OUT it is checked as `lint` checks it: an\n"
    "error (a box or a key in place of a text the user would see) refuses\n"
    "the build and leaves OUT as it was; warnings are shown. Ends with one\n"
    "line on stderr: entries, bytes in, package bytes out, ratio, setup size.\n"
    "\n"
    "  --stub STUB        the setup program without a package\n"
    "  --package FILE     take this package instead of packing DIR (\"-\":\n"
    "                     read it from standard input)\n"
    "  -o, --output OUT   the setup to write (replaced only on success;\n"
    "                     \"-\" writes it to standard output)\n"
    "  --no-lint          build even when lint finds errors\n"
    "  --strict           refuse on lint's warnings too (a release gate)\n"
    "  --level, --manifest, --jobs   as for pack\n";

// The flags add up, so 3 means an entry that is both compressed and numbered. Backslashes and
// quotes are escaped once for C++: the doubled backslash before xHH prints as one. Adjacent
// literals join without a separator, so the break before the entries list does not show in the
// output.
const char ListDetails[] =
    "One line per directory entry in package order, fields separated by a\n"
    "tab: index, flags (decimal: 1 compressed, 2 numbered), offset from the\n"
    "package's first byte, stored size, unpacked size, and the name (\"#\"\n"
    "and the number for a numbered entry). Bytes of a name below 0x20, 0x7F\n"
    "and above, and the backslash are shown as \\xHH.\n"
    "\n"
    "  -l, --long   for people: a header, aligned columns, \"z\" or \"-\" for\n"
    "               compressed or stored, the ratio, and a line of totals\n"
    "  --json       one JSON document: {\"file\", \"kind\" (\"setup\" or\n"
    "               \"package\"), \"packageLength\", \"entries\": "
    "[{\"index\",\n"
    "               \"flags\", \"compressed\", \"offset\", \"storedSize\",\n"
    "               \"unpackedSize\", and \"name\" or \"number\"}]}\n"
    "FILE \"-\" reads the setup or package from standard input.\n";

// The terminal rule is the one isBinary applies: bytes below 0x20 other than tab, line feed, form
// feed and carriage return count as binary, and so does 0x7F, while bytes from 0x80 up pass as
// text. It is applied only when the entry goes to standard output; with -o OUT naming a file the
// bytes are written whatever they are.
const char CatDetails[] =
    "Writes to standard output exactly the bytes the setup loads for the\n"
    "entry NAME (the last entry of that name, compared byte for byte). A\n"
    "NAME without its leading \"/\" finds the entry with it; \"#N\" is the\n"
    "numbered entry that list shows as #N. FILE \"-\" reads standard input.\n"
    "A binary entry (control bytes other than tab and line ends) is not\n"
    "written to a terminal: redirect standard output or give -o.\n"
    "\n"
    "  -o, --output OUT   write the entry to OUT instead (replaced only on\n"
    "                     success)\n";

// A checksum mismatch is a warning and not a fault, so the JSON can say "ok": true beside
// "checksum": "mismatch"; a script that cares must read both. build fills the field only for a
// stub it recognises as PE.
const char VerifyDetails[] =
    "Checks the trailer and the CRC (a setup), the directory, and that every\n"
    "entry loads: its data lies inside the package and a compressed entry\n"
    "inflates to exactly its unpacked size. Entries whose stored bytes\n"
    "overlap are a fault (the packer never writes them). Prints \"ok: N\n"
    "entries, B bytes\" (N directory entries, B the length of the package\n"
    "itself, without the program and the trailer; nothing with -q) or names\n"
    "the first fault. A setup whose PE checksum is set but does not match\n"
    "the file gets a warning on stderr (build fills it in).\n"
    "A bare package has no CRC to check. FILE \"-\" reads standard input.\n"
    "\n"
    "  --json   one JSON document: {\"file\", \"ok\": true, \"kind\",\n"
    "           \"entries\", \"bytes\", and for a setup \"checksum\": \"ok\",\n"
    "           \"none\" or \"mismatch\"} or {\"file\", \"ok\": false, "
    "\"fault\"}\n";

// PREFIX is compared as bytes and not as a path: "files" is read as "/files" and so also selects
// "/files2/a.txt", while "/files/" keeps to the one directory.
const char ExtractDetails[] =
    "Writes every named entry (or those whose name begins with PREFIX,\n"
    "compared byte for byte) below DIR, creating directories as needed; the\n"
    "entry \"/files/a.txt\" becomes DIR/files/a.txt. Refused before anything\n"
    "is written: a name that could land outside DIR or that Windows cannot\n"
    "create, two names that would be one file on a Windows disk, a symbolic\n"
    "link below DIR on an entry's way, an entry naming the package itself,\n"
    "more data than the disk has room for, and entries that share stored\n"
    "bytes unless --allow-shared is given. Each file appears whole under its\n"
    "name or not at all. Numbered entries are not extracted unless PREFIX is\n"
    "\"#N\" (the entry list shows as #N), which writes DIR/#N. A PREFIX\n"
    "without its leading \"/\" is read with it. DIR must not be \"-\".\n";

// The document itself is the FILE here, not an entry of a package; to see an entry this way, write
// it out with cat first.
const char XmlDetails[] =
    "Shows how the setup reads an XML document: FILE is a document on disk,\n"
    "loaded exactly as the setup loads its catalogues and options. Prints\n"
    "the tree written back as markup and exits 0, or prints\n"
    "\"FILE:LINE: error: \" and the text of the setup's parse-error box\n"
    "(\"Couldn't parse XML : ...\") and exits 1.\n";

// build depends on the exit status described here: buildCommand returns any status other than
// ExitOk from lint as its own and leaves the output uncommitted. Its --strict is passed on to
// lint, which is how warnings can stop a build as well.
const char LintDetails[] =
    "Checks a payload's catalogues and install options through the setup's\n"
    "own reading code: DIR is a payload directory (packed as by pack,\n"
    "through DIR/manifest when it exists, or --manifest FILE), FILE a setup\n"
    "or a package. One line per finding,\n"
    "\"ENTRY:LINE: error|warning: MESSAGE\"\n"
    "(\":LINE\" where the finding has a line). Warnings also name an \"&\"\n"
    "the setup drops quietly: an undefined entity reference, a bare \"&\".\n"
    "Exit 1 when something would show the user an error box or a key in\n"
    "place of a text; exit 0 with warnings only. Errors also name each file\n"
    "the setup would point at (a link, the uninstall or Run entry, the\n"
    "finish page, a file type's command, a companion installer the install\n"
    "options run) that the package does not carry. `build` runs these\n"
    "checks and refuses on an error. -q leaves out the warnings.\n"
    "\n"
    "  --strict   exit 1 on warnings too (a release gate)\n"
    "  --json     one JSON object per finding and line: {\"file\", \"line\"\n"
    "             (when there is one), \"severity\", \"message\"}\n";

// Each row gives name, function, synopsis, summary and details, and the row order is the order
// printUsage shows. A name must be unique, as the first match wins, and must equal the name the
// command passes to showCommandHelp, or its --help prints nothing. The synopsis repeats the name
// because it is printed straight after the tool's own.
const ToolCommand Commands[] = {
    {"pack", packCommand,
     "pack DIR -o OUT [--level N] [--manifest FILE] [--jobs N]",
     "write a package of the files below DIR", PackDetails},
    {"build", buildCommand,
     "build --stub STUB (DIR | --package FILE) -o OUT [--no-lint | --strict] "
     "[pack options]",
     "write a setup: STUB, a package and its trailer", BuildDetails},
    {"list", listCommand, "list [-l | --json] FILE",
     "list the entries of a setup or package", ListDetails},
    {"cat", catCommand, "cat FILE NAME [-o OUT]",
     "write one entry to standard output", CatDetails},
    {"verify", verifyCommand, "verify [--json] FILE",
     "check trailer, CRC, directory and every entry", VerifyDetails},
    {"extract", extractCommand, "extract FILE -C DIR [PREFIX] [--allow-shared]",
     "write the named entries below DIR", ExtractDetails},
    {"xml", xmlCommand, "xml FILE", "show how the setup reads an XML document",
     XmlDetails},
    {"lint", lintCommand, "lint DIR|FILE [--manifest FILE] [--strict] [--json]",
     "check a payload's catalogues and options", LintDetails},
};

}  // namespace

// The count is worked out from the array, so a new row needs no change here.
const ToolCommand* toolCommands(size_t* count) {
    *count = sizeof Commands / sizeof Commands[0];
    return Commands;
}

// The match is exact, letter case included: "Pack" finds nothing. Null means no such command,
// which covers "help" and "--version" too, as neither has a row.
const ToolCommand* findCommand(const std::string& name) {
    for (const ToolCommand& command : Commands)
        if (name == command.name) return &command;
    return nullptr;
}

// The caller picks the stream, so the same text can serve as requested help or as part of a
// complaint. The text comes in three steps: the heading, the rows of the table, then the parts
// that belong to no row.
void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: %s COMMAND [ARGUMENTS]\n"
                 "\n"
                 "Builds and inspects the packages and setups of Lyrenta "
                 "Setup.\n"
                 "\n"
                 "Commands:\n",
                 ToolName);
    // Each command takes two lines, the synopsis indented by two spaces and the summary by six.
    // The hand-written help and --version lines that follow copy this layout and must be changed
    // along with it.
    for (const ToolCommand& command : Commands)
        std::fprintf(out, "  %s\n      %s\n", command.synopsis,
                     command.summary);
    // This text is itself the format string, unlike the details texts, so a literal percent sign
    // would have to be doubled.
    std::fprintf(out,
                 "  help [COMMAND]\n      this text, or the details of one "
                 "command\n"
                 "  --version\n      the versions of the tool and of the setup "
                 "stub\n"
                 "\n"
                 "Options of every command (also before COMMAND):\n"
                 "  -q, --quiet       only faults on stderr\n"
                 "  -v, --verbose     also one line per entry\n"
                 "  --progress=WHEN   auto (a bar when stderr is a terminal), "
                 "always (on a\n"
                 "                    log: one line per tenth of the work), "
                 "never\n"
                 "\n"
                 "FILE is a setup (a program followed by a package and its "
                 "trailer) or a\n"
                 "bare package (a file that begins with a DAF magic).\n"
                 "\n"
                 "Exit status: 0 success; 1 a fault, named on one line of "
                 "stderr with the\n"
                 "file it concerns; 2 bad usage. \"-\" as OUT is standard "
                 "output, as FILE\n"
                 "standard input.\n");
}

// For xml this prints the usage line with "xml FILE" behind the tool's name, an empty line, then
// XmlDetails as it stands.
void printCommandHelp(std::FILE* out, const ToolCommand& command) {
    std::fprintf(out, "usage: %s %s\n\n%s", ToolName, command.synopsis,
                 command.details);
}

// help has no row in the table, so its own description is written out here.
void printHelpHelp(std::FILE* out) {
    // ToolName is passed twice, once for the usage line and once for the example in the last line;
    // the arguments must keep step with the %s marks.
    std::fprintf(out,
                 "usage: %s help [COMMAND]\n\n"
                 "Without COMMAND: the list of commands and the options they "
                 "share.\n"
                 "With COMMAND: its command line, what it does and its "
                 "options;\n"
                 "`%s COMMAND --help` shows the same.\n",
                 ToolName, ToolName);
}

// Commands return this result directly as their exit status, so asking for help counts as success.
// The text goes to standard output, as it is what the user asked for. An unknown name prints
// nothing and still gives ExitOk.
int showCommandHelp(const char* name) {
    if (const ToolCommand* command = findCommand(name))
        printCommandHelp(stdout, *command);
    return ExitOk;
}

// True means path is set, status is untouched and the command should go on. False means the
// command is finished and must return status, which is a usage fault or, after --help, success;
// path is then untouched.
bool readFileOperand(const char* name, int argc, char** argv,
                     const ToolOutput& toolOutput, std::string* path,
                     int* status) {
    // The empty rule list leaves only help and the common options; any other option is a usage
    // fault.
    ArgParser args(toolOutput, {});
    if (!args.parse(argc, argv)) {
        *status = reportUsage(name, args.error());
        return false;
    }
    // Help comes before the operand count, so "xml --help" works without a FILE. It comes after
    // the parse check, so a bad option on the same line is reported instead.
    if (args.helpAsked()) {
        *status = showCommandHelp(name);
        return false;
    }
    // No operand gives "missing FILE" and two or more give "one FILE only". A lone "-" counts as
    // an operand and is handed on as the path, with no check here that anything exists under that
    // name.
    if (args.operands().size() != 1) {
        *status = reportUsage(
            name, args.operands().empty() ? "missing FILE" : "one FILE only");
        return false;
    }
    *path = args.operands()[0];
    return true;
}
