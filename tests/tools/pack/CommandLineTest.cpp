#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "JsonReader.h"
#include "ToolRunner.h"
#include "package/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MiB = 1 << 20;

// A payload with a numbered entry, a large entry that compresses (it is
// packed in blocks), and a large one that does not, packed last so that
// the package ends with it.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.write("payload/date", "Tuesday\r\n2026-12-22 04:00");
        scratch.write("payload/res/a.txt", textBytes(3000, 1));
        scratch.write("payload/extra.dat", "numbered bytes");
        scratch.write("payload/files/big.txt", bigText());
        scratch.write("payload/files/noise.bin", noiseBytes(2 * MiB + 77, 5));
        scratch.write("payload/manifest",
                      "/date stored\n/res\n/files/big.txt\n#7 extra.dat\n"
                      "/files/noise.bin\n");
        scratch.write("stub.exe", "MZ" + noiseBytes(5000, 9));
        scratch.write("doc.xml", "<a>x &amp; y</a>");
        ToolRun packed = runTool({"pack", dir(), "--manifest", manifest(), "-o",
                                  scratch.at("p.daf")});
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        ToolRun built = runTool({"build", "--stub", scratch.at("stub.exe"),
                                 "--package", scratch.at("p.daf"), "-o",
                                 scratch.at("s.exe"), "--no-lint"});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        const std::string setup = readBytes(scratch.at("s.exe"));
        scratch.write("cut.exe", setup.substr(0, setup.size() - 100));
        const std::string package = readBytes(scratch.at("p.daf"));
        scratch.write("cut.daf", package.substr(0, package.size() - 100));
    }

    static std::string bigText() {
        // Text with long-range variety, 3.5 blocks long.
        std::string text;
        for (uint32_t seed = 0; text.size() < 3 * MiB + MiB / 2; ++seed)
            text += textBytes(4096, seed);
        return text;
    }

    std::string dir() const { return scratch.at("payload"); }
    std::string manifest() const { return scratch.at("payload/manifest"); }

    // PKG, SETUP, STUB, CUT, CUTPKG, DIR, MANIFEST and OUT in an argument
    // stand for the fixture's files.
    std::string expand(std::string arg) const {
        // Longer names first: CUTPKG before CUT.
        const std::vector<std::pair<std::string, std::string>> names = {
            {"CUTPKG", scratch.at("cut.daf")}, {"PKG", scratch.at("p.daf")},
            {"SETUP", scratch.at("s.exe")},    {"STUB", scratch.at("stub.exe")},
            {"CUT", scratch.at("cut.exe")},    {"DIR", dir()},
            {"MANIFEST", manifest()},          {"OUT", scratch.at("out.bin")},
            {"XMLDOC", scratch.at("doc.xml")},
        };
        for (const auto& [name, path] : names) {
            size_t at = arg.find(name);
            if (at != std::string::npos)
                return arg.replace(at, name.size(), path);
        }
        return arg;
    }

    ScratchDir scratch;
};

// One table of command lines: exit code and what stdout and stderr hold.
TEST_F(CommandLineTest, CommandLinesAndTheirOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* input;  // standard input: a fixture name, or ""
        int exitCode;
        const char* out;  // stdout holds it ("" nothing asked)
        const char* err;  // stderr holds it; "-" for an empty stderr
    } cases[] = {
        {{"--version"}, "", 0, "setup stub ", "-"},
        {{"help", "help"}, "", 0, "usage: lyrenta-pack help [COMMAND]", "-"},
        {{"help", "list"}, "", 0, "--json", "-"},
        {{"-q", "help", "lint"}, "", 0, "--strict", "-"},
        {{"help", "extract"}, "", 0, "[PREFIX] [--allow-shared]", "-"},
        {{"list", "-l", "PKG"}, "", 0, "5 entries, bare package of", "-"},
        {{"list", "--long", "SETUP"}, "", 0, "  #7\n", "-"},
        {{"cat", "PKG", "date"}, "", 0, "Tuesday\r\n2026-12-22 04:00", "-"},
        {{"cat", "SETUP", "#7"}, "", 0, "numbered bytes", "-"},
        {{"cat", "PKG", "nope"}, "", 1, "", "no entry named \"nope\""},
        {{"cat", "PKG", "#8"}, "", 1, "", "no entry numbered #8"},
        {{"verify", "-"}, "SETUP", 0, "ok: 5 entries, ", "-"},
        {{"cat", "-", "/res/a.txt"}, "PKG", 0, "lyrenta", "-"},
        {{"verify", "STUB"},
         "",
         1,
         "",
         "this is a setup stub without a package: build one with "
         "`lyrenta-pack build --stub"},
        {{"verify", "CUT"},
         "",
         1,
         "",
         "the file ends before its trailer: cut "
         "short?"},
        {{"verify", "CUTPKG"}, "", 1, "", "cut short?"},
        {{"build", "--stub", "SETUP", "--package", "PKG", "-o", "OUT"},
         "",
         1,
         "",
         "already carries a package"},
        {{"pack", "DIR", "-o", "DIR/missing/out.daf"},
         "",
         1,
         "",
         "missing does not exist"},
        {{"-q", "pack", "DIR", "--manifest", "MANIFEST", "-o", "OUT"},
         "",
         0,
         "",
         "-"},
        {{"pack", "-v", "DIR", "--manifest", "MANIFEST", "-o", "OUT"},
         "",
         0,
         "",
         "/date: 25 -> 25 bytes, stored"},
        {{"pack", "DIR", "--manifest", "MANIFEST", "-o", "OUT"},
         "",
         0,
         "",
         "pack: 5 entries, 5770284 bytes in, "},
        // A common option before the command and one after it: the later
        // one wins.
        {{"-v", "pack", "DIR", "--manifest", "MANIFEST", "-o", "OUT", "-q"},
         "",
         0,
         "",
         "-"},
        {{"-q", "pack", "DIR", "--manifest", "MANIFEST", "-o", "OUT", "-v"},
         "",
         0,
         "",
         "/date: 25 -> 25 bytes, stored"},
        {{"extract", "PKG", "-C", "-"}, "", 2, "", "use cat"},
        {{"xml", "-"}, "XMLDOC", 0, "<a>x & y</a>", "-"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        std::string line;
        for (const std::string& arg : c.args) {
            args.push_back(expand(arg));
            line += " " + arg;
        }
        SCOPED_TRACE(line);
        ToolRun run = runTool(args, *c.input ? expand(c.input) : "");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(contains(run.out, c.out)) << run.out;
        if (std::string(c.err) == "-")
            EXPECT_EQ(run.err, "");
        else
            EXPECT_TRUE(contains(run.err, c.err)) << run.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "payload" / "missing"));
    }
}

// -q leaves only what fails the run: no "ok", no summary, no lint warnings
// (the staged sample has warnings only); --strict makes those warnings
// faults, for lint and for build alike.
TEST_F(CommandLineTest, QuietSaysOnlyWhatFails) {
    const std::string sample = stageSample(scratch, "sample").string();
    const std::string out = scratch.at("quiet.exe");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool quiet;  // nothing on stdout or stderr
    } cases[] = {
        {{"-q", "verify", scratch.at("s.exe")}, 0, true},
        {{"-q", "lint", sample}, 0, true},
        {{"lint", sample}, 0, false},
        {{"-q", "build", "--stub", scratch.at("stub.exe"), sample, "-o", out},
         0,
         true},
        {{"-q", "lint", "--strict", sample}, 1, false},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line);
        ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(c.quiet, run.out.empty() && run.err.empty())
            << run.out << run.err;
    }

    fs::remove(out);
    ToolRun strict = runTool({"-q", "build", "--strict", "--stub",
                              scratch.at("stub.exe"), sample, "-o", out});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(contains(strict.err, "warning: English lacks")) << strict.err;
    EXPECT_TRUE(contains(strict.err,
                         "not built: lint found 5 findings "
                         "(--strict)"))
        << strict.err;
    EXPECT_FALSE(fs::exists(out));
}

// "-o -" writes the very bytes the file would hold to standard output.
TEST_F(CommandLineTest, DashIsStandardOutput) {
    ToolRun piped =
        runTool({"pack", dir(), "--manifest", manifest(), "-o", "-"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(piped.out == readBytes(scratch.at("p.daf")));
    ToolRun setup = runTool({"build", "--stub", scratch.at("stub.exe"),
                             "--package", "-", "-o", "-", "--no-lint"},
                            scratch.at("p.daf"));
    ASSERT_EQ(setup.exitCode, 0) << setup.err;
    EXPECT_TRUE(setup.out == readBytes(scratch.at("s.exe")));
    EXPECT_FALSE(fs::exists("-"));
}

// The JSON of list, verify and lint, read back by a parser.
TEST_F(CommandLineTest, JsonForScripts) {
    ToolRun tabs = runTool({"list", scratch.at("s.exe")});
    ASSERT_EQ(tabs.exitCode, 0) << tabs.err;
    std::vector<ListRow> rows = parseList(tabs.out);
    ToolRun listed = runTool({"list", "--json", scratch.at("s.exe")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    JsonValue list;
    ASSERT_TRUE(parseJson(listed.out, &list)) << listed.out;
    EXPECT_EQ(list["file"].text, scratch.at("s.exe"));
    EXPECT_EQ(list["kind"].text, "setup");
    EXPECT_EQ(list["packageLength"].number,
              double(readBytes(scratch.at("p.daf")).size()));
    const JsonValue& entries = list["entries"];
    ASSERT_EQ(entries.items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const JsonValue& entry = entries[i];
        EXPECT_EQ(entry["index"].number, double(rows[i].index));
        EXPECT_EQ(entry["flags"].number, double(rows[i].flags));
        EXPECT_EQ(entry["compressed"].boolean, (rows[i].flags & 1) != 0);
        EXPECT_EQ(entry["offset"].number, double(rows[i].offset));
        EXPECT_EQ(entry["storedSize"].number, double(rows[i].storedSize));
        EXPECT_EQ(entry["unpackedSize"].number, double(rows[i].unpackedSize));
        if (rows[i].flags & 2) {
            EXPECT_EQ("#" + std::to_string(int(entry["number"].number)),
                      rows[i].name);
            EXPECT_FALSE(entry.has("name"));
        } else {
            EXPECT_EQ(entry["name"].text, rows[i].name);
        }
    }

    ToolRun verified = runTool({"verify", "--json", scratch.at("p.daf")});
    ASSERT_EQ(verified.exitCode, 0) << verified.err;
    JsonValue ok;
    ASSERT_TRUE(parseJson(verified.out, &ok)) << verified.out;
    EXPECT_TRUE(ok["ok"].boolean);
    EXPECT_EQ(ok["kind"].text, "package");
    EXPECT_EQ(ok["entries"].number, 5.0);
    EXPECT_EQ(ok["bytes"].number,
              double(readBytes(scratch.at("p.daf")).size()));

    ToolRun damaged = runTool({"verify", "--json", scratch.at("cut.exe")});
    EXPECT_EQ(damaged.exitCode, 1);
    JsonValue fault;
    ASSERT_TRUE(parseJson(damaged.out, &fault)) << damaged.out;
    EXPECT_EQ(fault["ok"].kind, JsonValue::Bool);
    EXPECT_FALSE(fault["ok"].boolean);
    EXPECT_TRUE(contains(fault["fault"].text, "cut short?"));

    // lint: one object per finding and line. This payload has no catalogue.
    ToolRun linted = runTool({"lint", "--json", scratch.at("p.daf")});
    EXPECT_EQ(linted.exitCode, 1);
    size_t errors = 0;
    size_t start = 0;
    for (size_t end = linted.out.find('\n'); end != std::string::npos;
         start = end + 1, end = linted.out.find('\n', start)) {
        JsonValue finding;
        ASSERT_TRUE(parseJson(linted.out.substr(start, end - start), &finding))
            << linted.out;
        EXPECT_FALSE(finding["file"].text.empty());
        EXPECT_FALSE(finding["message"].text.empty());
        errors += finding["severity"].text == "error";
    }
    EXPECT_EQ(start, linted.out.size()) << "every line is complete";
    EXPECT_GT(errors, 0u);
}

// A large entry is compressed in blocks on several threads: the package is
// the same for any job count, every entry loads back as it went in, and the
// blocks cost next to nothing against one zlib stream of the whole entry.
TEST_F(CommandLineTest, LargeEntriesInBlocks) {
    ToolRun one = runTool({"pack", dir(), "--manifest", manifest(), "-j", "1",
                           "-o", scratch.at("one.daf")});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_TRUE(readBytes(scratch.at("one.daf")) ==
                readBytes(scratch.at("p.daf")));

    std::vector<ListRow> rows =
        parseList(runTool({"list", scratch.at("p.daf")}).out);
    ASSERT_EQ(rows.size(), 5u);
    const std::string big = bigText();
    EXPECT_EQ(rows[2].name, "/files/big.txt");
    EXPECT_EQ(rows[2].flags, 1u);
    EXPECT_EQ(rows[2].unpackedSize, big.size());
    PackedData whole;
    ASSERT_TRUE(PackageWriter::packData(
        reinterpret_cast<const uint8_t*>(big.data()), big.size(), 9, &whole));
    EXPECT_LE(double(rows[2].storedSize), 1.01 * double(whole.bytes.size()));
    // Noise is not made smaller: stored as it is, and it ends the package.
    EXPECT_EQ(rows[4].name, "/files/noise.bin");
    EXPECT_EQ(rows[4].flags, 0u);
    EXPECT_EQ(rows[4].storedSize, 2 * MiB + 77);
    EXPECT_EQ(uint64_t(rows[4].offset) + rows[4].storedSize,
              readBytes(scratch.at("p.daf")).size());

    ToolRun verify = runTool({"verify", scratch.at("s.exe")});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    // Built from the folder, the stored rewrite of the last entry leaves
    // nothing behind the trailer: the setup ends with it.
    ToolRun direct =
        runTool({"build", "--stub", scratch.at("stub.exe"), dir(), "--manifest",
                 manifest(), "-o", scratch.at("direct.exe"), "--no-lint"});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    EXPECT_TRUE(readBytes(scratch.at("direct.exe")) ==
                readBytes(scratch.at("s.exe")));
    EXPECT_TRUE(runTool({"cat", scratch.at("s.exe"), "/files/big.txt"}).out ==
                big);
    EXPECT_TRUE(runTool({"cat", scratch.at("s.exe"), "/files/noise.bin"}).out ==
                noiseBytes(2 * MiB + 77, 5));

    // The same large file marked stored is copied block by block.
    scratch.write("payload/stored.manifest", "/files/big.txt stored\n");
    ToolRun stored = runTool({"pack", dir(), "--manifest",
                              scratch.at("payload/stored.manifest"), "-o",
                              scratch.at("stored.daf")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    rows = parseList(runTool({"list", scratch.at("stored.daf")}).out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].flags, 0u);
    EXPECT_TRUE(
        runTool({"cat", scratch.at("stored.daf"), "/files/big.txt"}).out ==
        big);
}

// build checks the setup as lint does and refuses, leaving nothing behind,
// when the user would see an error; --no-lint builds it anyway.
TEST_F(CommandLineTest, BuildRefusesABrokenCatalogue) {
    fs::path sample = stageSample(scratch, "sample");
    fs::path german = sample / "files" / "system" / "deutsch.lng";
    std::string text = readBytes(german);
    size_t close = text.find("</translation>");
    ASSERT_NE(close, std::string::npos);
    text.replace(close, 14, "</translatoin>");
    scratch.write("sample/files/system/deutsch.lng", text);
    const std::string setup = scratch.at("sample.exe");
    std::vector<std::string> args = {
        "build",         "--stub", scratch.at("stub.exe"),
        sample.string(), "-o",     setup};

    ToolRun refused = runTool(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err,
                         "/files/system/deutsch.lng:2: error: "
                         "Couldn't parse XML"))
        << refused.err;
    EXPECT_TRUE(
        contains(refused.err, setup + ": not built: lint found 1 error"))
        << refused.err;
    EXPECT_FALSE(fs::exists(setup));
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"),
                  std::string::npos)
            << entry.path();

    args.push_back("--no-lint");
    ToolRun forced = runTool(args);
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(runTool({"verify", setup}).exitCode, 0);
}

// build's lint loads the XML documents on several threads: what it finds
// comes in the order of the package whatever the job count, documents of
// very different sizes finishing out of turn.
TEST_F(CommandLineTest, BuildListsWhatLintFindsInPackageOrder) {
    stageSample(scratch, "sample");
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) {
        std::string name = "/files/docs/d" + std::to_string(10 + i) + ".xml";
        std::string filler((i % 3) * 200000, ' ');
        scratch.write("sample" + name,
                      "<doc>" + filler + "\nTom & Jerry\n</doc>\n");
        expected.push_back(name + ":2: warning: bare \"&\"");
    }
    for (const char* jobs : {"1", "3", "8"}) {
        SCOPED_TRACE(jobs);
        ToolRun run = runTool({"build", "--strict", "--stub",
                               scratch.at("stub.exe"), scratch.at("sample"),
                               "-o", scratch.at("docs.exe"), "-j", jobs});
        EXPECT_EQ(run.exitCode, 1);
        std::vector<std::string> found;
        size_t at = 0;
        for (size_t end; (end = run.err.find('\n', at)) != std::string::npos;
             at = end + 1) {
            std::string line = run.err.substr(at, end - at);
            if (line.compare(0, 12, "/files/docs/") == 0)
                found.push_back(line.substr(0, line.find("&\"") + 2));
        }
        EXPECT_EQ(found, expected) << run.err;
    }
}

}  // namespace
