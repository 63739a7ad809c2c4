/*
 * Runs the packaging tool on bad input and checks how it fails: the exit code, the text on stderr
 * and the files left on disk. Three parameterized suites take their cases from tables, where a row
 * holds a label, the input and the expected message parts; plain tests cover the longest name, bad
 * command lines and the help text. Faults in the input data must exit with 1, faults in the
 * command line with 2. Each test works in its own ScratchDir, which it fills before it calls
 * runTool.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ToolRunner.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Counts newline characters, so a last line without one is not counted. A result of 1 means that
// the message is a single, finished line.
int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// What pack must refuse before it writes anything: the output that existed
// stays as it was and no temporary file is left.
struct RefusalCase {
    const char* label;
    std::function<void(const ScratchDir&)> make;  // builds "payload/"
    const char* fault;                            // part of the message
    const char* file;                             // the file it names
};

class PackRefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    ScratchDir scratch;
};

// The order of the setup matters: fine.txt goes in first, so that the payload is otherwise good
// and make can still delete or replace the directory. Both commands then run in the same scratch
// directory, so the second also meets whatever the first left there.
TEST_P(PackRefusalTest, RefusedBeforeAnythingIsWritten) {
    const RefusalCase& c = GetParam();
    scratch.write("payload/fine.txt", "fine");
    c.make(scratch);
    scratch.write("out.daf", "the previous package");
    scratch.write("stub.exe", "MZ");
    for (const char* command : {"pack", "build"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, scratch.at("payload"), "-o",
                                         scratch.at("out.daf")};
        // Inserting behind the command word gives "build --stub stub.exe payload -o out.daf"; the
        // rest of the line is the same as for pack.
        if (std::string(command) == "build")
            args.insert(args.begin() + 1, {"--stub", scratch.at("stub.exe")});
        ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, c.fault)) << run.err;
        EXPECT_TRUE(contains(run.err, c.file)) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_EQ(readBytes(scratch.at("out.daf")), "the previous package");
        // Only the top level is searched, the directory that holds the output. The names are
        // permitted, not required, since one case removes payload altogether.
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "payload" || name == "stub.exe" ||
                        name == "out.daf")
                << "left behind: " << name;
        }
    }
}

// The content does not matter in these cases, only the name, which is relative to payload.
void file(const ScratchDir& s, const std::string& name) {
    s.write("payload/" + name, "x");
}

// The last two strings are fragments looked for in the message. The first case counts the leading
// slash: "/d/" and 77 letters make 80 bytes, one over the limit. Names with bytes outside
// printable ASCII are expected in escaped form, such as \x09 for a tab, which also keeps the
// message on one line.
const RefusalCase refusalCases[] = {
    {"NameOf80Bytes",
     [](const ScratchDir& s) { file(s, "d/" + std::string(77, 'n')); },
     "longer than 79 bytes", "payload/d/nnn"},
    {"MissingDirectory",
     [](const ScratchDir& s) { fs::remove_all(s.path() / "payload"); },
     "no such directory", "payload"},
    {"DirectoryIsAFile",
     [](const ScratchDir& s) {
         // The directory has to go before a plain file can take its name.
         fs::remove_all(s.path() / "payload");
         s.write("payload", "a file");
     },
     "not a directory", "payload"},
#ifndef _WIN32
    // Names a Linux directory can hold but a package must not.
    {"CaseTwins",
     [](const ScratchDir& s) {
         // These two names can only exist side by side where the file system tells case apart.
         file(s, "files/Readme.txt");
         file(s, "files/readme.txt");
     },
     "differ only in letter case", "readme.txt"},
    {"FileAndDirectoryCaseTwins",
     [](const ScratchDir& s) {
         // Here the clash is between the file "a" and the directory "A", which appears only as
         // part of the path of "b". The expected text is the quoted name with a leading slash, not
         // the path on disk.
         file(s, "files/a");
         file(s, "files/A/b");
     },
     "differ only in letter case", "\"/files/a\""},
    {"ByteAbove7E", [](const ScratchDir& s) { file(s, "caf\xc3\xa9.txt"); },
     "outside printable ASCII", "payload/caf\\xc3\\xa9.txt"},
    {"ControlByte", [](const ScratchDir& s) { file(s, "tab\there"); },
     "outside printable ASCII", "payload/tab\\x09here"},
    {"Delete", [](const ScratchDir& s) { file(s, "del\x7f"); },
     "outside printable ASCII", "payload/del\\x7f"},
    {"Backslash", [](const ScratchDir& s) { file(s, "files/..\\..\\evil"); },
     "backslash", "evil"},
    {"Colon", [](const ScratchDir& s) { file(s, "c:evil"); }, "colon",
     "c:evil"},
    {"TrailingDot", [](const ScratchDir& s) { file(s, "sub./a"); },
     "ending in a dot or a space", "sub./a"},
    {"TrailingSpace", [](const ScratchDir& s) { file(s, "files/.. "); },
     "ending in a dot or a space", "files/.. "},
    {"LinkToFile",
     [](const ScratchDir& s) {
         // The target is a good file within the payload, so the link itself must be the reason for
         // the refusal.
         fs::create_symlink(s.path() / "payload/fine.txt",
                            s.path() / "payload/link.txt");
     },
     "symbolic link", "payload/link.txt"},
    {"LinkToDirectory",
     [](const ScratchDir& s) {
         // The target is an existing directory that does not belong to the payload; following the
         // link would bring in unrelated files.
         fs::create_directory_symlink(fs::temp_directory_path(),
                                      s.path() / "payload/tmp");
     },
     "symbolic link", "payload/tmp"},
    {"DanglingLink",
     [](const ScratchDir& s) {
         // The target does not exist, yet the message must speak of the link and not of a missing
         // file.
         fs::create_symlink("/nonexistent", s.path() / "payload/gone");
     },
     "symbolic link", "payload/gone"},
    {"Fifo",
     [](const ScratchDir& s) {
         // Opening a pipe for reading normally blocks until a writer appears, so a tool that
         // opened it before checking its type would hang this test.
         mkfifo((s.path() / "payload/pipe").c_str(), 0600);
     },
     "not a regular file", "payload/pipe"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, PackRefusalTest,
                         ::testing::ValuesIn(refusalCases),
                         [](const auto& info) {
                             // The label becomes the last part of the test name, so within a table
                             // it must be unique and made of letters, digits or underscores.
                             return std::string(info.param.label);
                         });

// The longest name that is allowed: 79 bytes with the leading "/".
TEST(PackNameLimit, NameOf79BytesIsPacked) {
    ScratchDir scratch;
    // The leading slash serves twice: it joins the name to "payload" on disk, and cat is given the
    // name with it.
    const std::string name = "/d/" + std::string(76, 'n');
    ASSERT_EQ(name.size(), 79u);
    scratch.write("payload" + name, "longest");
    ToolRun run =
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("o.daf")});
    // Fatal on failure, because cat below needs the package.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(runTool({"cat", scratch.at("o.daf"), name}).out, "longest");
}

// Faults in a manifest name the manifest and its line.
struct ManifestCase {
    const char* label;
    const char* manifest;
    // Counted from 1, with comment lines included.
    int line;
    const char* fault;
};

class ManifestFaultTest : public ::testing::TestWithParam<ManifestCase> {};

// outside.txt really exists next to payload, so "../outside.txt" must be refused for its ".."
// segment and not because the file is missing.
TEST_P(ManifestFaultTest, NamesTheLine) {
    const ManifestCase& c = GetParam();
    ScratchDir scratch;
    scratch.write("payload/a.txt", "a");
    scratch.write("payload/sub/c.txt", "c");
    scratch.write("outside.txt", "o");
    scratch.write("manifest", c.manifest);
    ToolRun run =
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("o.daf"),
                 "--manifest", scratch.at("manifest")});
    EXPECT_EQ(run.exitCode, 1);
    // The colons on both sides pin the whole number: an expected 1 does not match a reported 12.
    EXPECT_TRUE(contains(run.err, "manifest:" + std::to_string(c.line) + ": "))
        << run.err;
    EXPECT_TRUE(contains(run.err, c.fault)) << run.err;
    EXPECT_FALSE(fs::exists(scratch.at("o.daf")));
}

// Some rows depend on the files the test creates. "a.txt" and "/a.txt" count as the same file, and
// "sub" already brings in sub/c.txt, so the second line is the fault in both. "sub/../a.txt" would
// lead to a file inside the payload and is refused all the same. 4294967296 is 2 to the power of
// 32, one more than an unsigned 32-bit number can hold.
const ManifestCase manifestCases[] = {
    {"MissingFile", "a.txt\nnope.txt\n", 2, "no such file"},
    {"UnknownWord", "a.txt compressed\n", 1, "unknown word \"compressed\""},
    {"BadNumber", "#x a.txt\n", 1, "bad entry number"},
    {"NumberTooLarge", "#4294967296 a.txt\n", 1, "bad entry number"},
    {"NumberWithoutFile", "; numbers\n#3\n", 2, "without a file"},
    {"OpenQuote", "\"a.txt\n", 1, "unbalanced double quote"},
    {"ListedTwice", "a.txt\n/a.txt\n", 2, "listed twice"},
    {"DirectoryAndItsFile", "sub\nsub/c.txt\n", 2, "listed twice"},
    {"ParentSegment", "../outside.txt\n", 1, "\"..\" segment"},
    {"ParentInside", "sub/../a.txt\n", 1, "\"..\" segment"},
    {"EmptySegment", "sub//c.txt\n", 1, "empty segment"},
    {"NumberedParent", "#1 ../outside.txt\n", 1, "\"..\" segment"},
    {"NumberedDirectory", "#1 sub\n", 1, "must be a file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ManifestFaultTest,
                         ::testing::ValuesIn(manifestCases),
                         [](const auto& info) {
                             return std::string(info.param.label);
                         });

// Bad usage is exit 2 with a message on stderr, and nothing written.
TEST(PackUsage, BadCommandLinesExitWithTwo) {
    ScratchDir scratch;
    scratch.write("payload/a.txt", "a");
    scratch.write("stub.exe", "MZ");
    // A real package is needed, so that the rows using it can fail only for their usage.
    ASSERT_EQ(
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("p.daf")})
            .exitCode,
        0);
    const std::string dir = scratch.at("payload");
    const std::string stub = scratch.at("stub.exe");
    const std::string pkg = scratch.at("p.daf");
    const std::string out = scratch.at("new.out");
    // Paths in the rows are real where they can be, which leaves the command line as the only
    // fault: a missing or repeated argument, a value out of range, "-" where it is not accepted,
    // or options that exclude each other, such as -l with --json. The empty row runs the tool
    // without arguments.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"help", "frobnicate"},
        {"pack", dir},
        {"pack", "-o", out},
        {"pack", dir, dir, "-o", out},
        {"pack", dir, "-o"},
        {"pack", dir, "-o", out, "--level", "10"},
        {"pack", dir, "-o", out, "--level", "x"},
        {"pack", dir, "-o", out, "--level=-1"},
        {"pack", dir, "-o", out, "--jobs", "0"},
        {"pack", dir, "-o", out, "--frobnicate"},
        {"pack", dir, "-o", out, "--progress=sometimes"},
        {"pack", "-", "-o", out},
        {"--progress"},
        {"build", "--stub", "-", dir, "-o", out},
        {"build", "--stub", stub, "-", "-o", out},
        {"pack", dir, "-o", out, "-o", out},
        {"build", dir, "-o", out},
        {"build", "--stub", stub, "-o", out},
        {"build", "--stub", stub, dir, "--package", pkg, "-o", out},
        {"build", "--stub", stub, "--package", pkg, "--level", "5", "-o", out},
        {"build", "--stub", stub, dir},
        {"list"},
        {"list", pkg, pkg},
        {"cat", pkg},
        {"verify"},
        {"extract", pkg},
        {"extract", "-C", scratch.at("x")},
        {"extract", pkg, "-C", scratch.at("x"), "/a", "/b"},
        {"extract", pkg, "-C", "-"},
        {"list", "-l", "--json", pkg},
        {"verify", "--long", pkg},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& arg : args) line += " " + arg;
        SCOPED_TRACE(line);
        ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(run.out, "");
        // Checked after each row, so that the trace shows which command line created the file.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(scratch.at("x")));
    }
}

TEST(PackUsage, HelpListsEveryCommand) {
    ToolRun run = runTool({"help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* synopsis :
         {"pack DIR -o OUT", "build --stub STUB (DIR | --package FILE)",
          "list [-l | --json] FILE", "cat FILE NAME", "verify [--json] FILE",
          "extract FILE -C DIR [PREFIX]", "xml FILE", "lint DIR|FILE",
          "--quiet", "--verbose", "--progress=WHEN", "--version"})
        EXPECT_TRUE(contains(run.out, synopsis)) << synopsis;
    // Asking for help must succeed although the directory and -o, which pack otherwise requires,
    // are absent.
    ToolRun pack = runTool({"pack", "--help"});
    EXPECT_EQ(pack.exitCode, 0);
    EXPECT_TRUE(contains(pack.out, "Manifest")) << pack.out;
}

// A file that holds no readable package is a fault of that file, for every
// command that reads one.
struct ReadFaultCase {
    // The test below compares this label with "Unreadable" to decide on a skip, so the two must be
    // renamed together.
    const char* label;
    std::function<void(const ScratchDir&)> make;  // makes "file"
    const char* fault;
};

class ReadFaultTest : public ::testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFaultTest, EveryReaderNamesTheFile) {
    const ReadFaultCase& c = GetParam();
#ifndef _WIN32
    // Mode 0 does not stop root from opening a file, so the expected error would not occur.
    if (std::string(c.label) == "Unreadable" && geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
#endif
    ScratchDir scratch;
    c.make(scratch);
    const std::string file = scratch.at("file");
    scratch.write("stub.exe", "MZ");
    // These command lines are all well formed, so the exit code must be 1 for the bad file and not
    // 2 for usage.
    const std::vector<std::vector<std::string>> commands = {
        {"list", file},
        {"cat", file, "/a"},
        {"verify", file},
        {"extract", file, "-C", scratch.at("x")},
        {"build", "--stub", scratch.at("stub.exe"), "--package", file, "-o",
         scratch.at("o.exe")},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, file + ": ")) << run.err;
        EXPECT_TRUE(contains(run.err, c.fault)) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Neither the target directory of extract nor the output of build may appear when the input
    // cannot be read.
    EXPECT_FALSE(fs::exists(scratch.at("x")));
    EXPECT_FALSE(fs::exists(scratch.at("o.exe")));
}

const ReadFaultCase readFaultCases[] = {
    {"Missing", [](const ScratchDir&) {}, "no such file"},
    {"Directory",
     [](const ScratchDir& s) { fs::create_directories(s.path() / "file"); },
     "is a directory"},
    {"Empty", [](const ScratchDir& s) { s.write("file", ""); }, "empty file"},
    {"Garbage",
     [](const ScratchDir& s) { s.write("file", noiseBytes(5000, 1)); },
     "no package"},
    {"DamagedMagic",
     [](const ScratchDir& s) {
         // The length of 12 is given because the literal contains a zero byte, where the string
         // would otherwise end after "DAF". Only the final 3 differs from the start used in the
         // next case.
         s.write("file",
                 std::string("DAF\0LISTREV3", 12) + std::string(60, '\0'));
     },
     "no package"},
    {"HeaderCut",
     [](const ScratchDir& s) {
         // The start is accepted here, but only 20 bytes follow it, 32 in all, so a different
         // fault is expected than for a file that is no package.
         s.write("file",
                 std::string("DAF\0LISTREV2", 12) + std::string(20, '\0'));
     },
     "directory cannot be read"},
#ifndef _WIN32
    {"Unreadable",
     [](const ScratchDir& s) {
         // Written first and locked afterwards, since mode 0 would also block the writing.
         s.write("file", "DAF");
         chmod(s.at("file").c_str(), 0);
     },
     "cannot open"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadFaultTest,
                         ::testing::ValuesIn(readFaultCases),
                         [](const auto& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
