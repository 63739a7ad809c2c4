#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "ToolRunner.h"
#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) |
           uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// A payload with every kind of entry the packer must tell apart: text that
// compresses, noise that does not, an empty file, deep paths.
std::map<std::string, std::string> samplePayload() {
    return {
        {"/date", "2026-12-22 00:00:00 +0000"},
        {"/files/big.txt", textBytes(300000, 1)},
        {"/files/deep/er/x.dat", textBytes(700, 2)},
        {"/files/empty.txt", ""},
        {"/files/noise.bin", noiseBytes(3000, 3)},
        {"/files/readme.txt", textBytes(5000, 4)},
        {"/res/installoptions.xml",
         "<InstallOptions distribution=\"original\"/>\n"},
    };
}

void writePayload(const ScratchDir& scratch, const std::string& dir,
                  const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) scratch.write(dir + name, bytes);
}

bool compresses(const std::string& bytes) {
    PackedData packed;
    PackageWriter::packData(reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size(), 9, &packed);
    return packed.compressed;
}

bool hasPartialFiles(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".partial-") !=
            std::string::npos)
            return true;
    return false;
}

struct RoundTripCase {
    const char* command;  // "pack" or "build"
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
protected:
    ScratchDir scratch;
};

// pack and build write the same package of a payload; list, cat, verify and
// extract then give back exactly the files that went in.
TEST_P(RoundTripTest, EveryCommandGivesBackThePayload) {
    const bool setup = std::string(GetParam().command) == "build";
    auto payload = samplePayload();
    writePayload(scratch, "payload", payload);
    const std::string stub = "MZ" + noiseBytes(10000, 9);
    scratch.write("stub.exe", stub);
    const std::string file = scratch.at(setup ? "setup.exe" : "out.daf");

    ToolRun made =
        setup ? runTool({"build", "--stub", scratch.at("stub.exe"),
                         scratch.at("payload"), "-o", file, "--no-lint"})
              : runTool({"pack", scratch.at("payload"), "-o", file});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // No progress when stderr is no terminal: only the summary line.
    EXPECT_EQ(
        made.err.rfind(std::string(GetParam().command) + ": 7 entries, ", 0),
        0u)
        << made.err;
    EXPECT_EQ(std::count(made.err.begin(), made.err.end(), '\n'), 1)
        << made.err;
    EXPECT_FALSE(hasPartialFiles(scratch.path()));

    const std::string bytes = readBytes(file);
    std::string package = bytes;
    if (setup) {
        // Stub, package, trailer: the package is what pack writes.
        ToolRun packed = runTool(
            {"pack", scratch.at("payload"), "-o", scratch.at("plain.daf")});
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        const std::string plain = readBytes(scratch.at("plain.daf"));
        ASSERT_EQ(bytes.size(), stub.size() + plain.size() + TrailerSize);
        EXPECT_EQ(bytes.substr(0, stub.size()), stub);
        package = bytes.substr(stub.size(), plain.size());
        EXPECT_EQ(package, plain);
        const std::string trailer = bytes.substr(bytes.size() - TrailerSize);
        EXPECT_EQ(trailer.substr(0, TrailerMagicSize), "LyrentaInstaller");
        EXPECT_EQ(le32(trailer, 16), plain.size());
        uint32_t crc = CrcInitial;
        crcUpdate(&crc, reinterpret_cast<const uint8_t*>(plain.data()),
                  plain.size());
        EXPECT_EQ(le32(trailer, 20), crc);
    }

    ToolRun listed = runTool({"list", file});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<ListRow> rows = parseList(listed.out);
    ASSERT_EQ(rows.size(), payload.size());
    // Sorted by name, data in directory order without gaps from dataStart
    // up to the package's end.
    uint32_t next = le32(package, 12);
    auto expected = payload.begin();
    for (size_t i = 0; i < rows.size(); ++i, ++expected) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].index, i);
        EXPECT_EQ(rows[i].name, expected->first);
        EXPECT_EQ(rows[i].offset, next);
        next += rows[i].storedSize;
        const std::string& content = expected->second;
        if (compresses(content)) {
            EXPECT_EQ(rows[i].flags, 1u);
            EXPECT_EQ(rows[i].unpackedSize, content.size());
            EXPECT_LT(rows[i].storedSize, content.size());
        } else {
            EXPECT_EQ(rows[i].flags, 0u);
            EXPECT_EQ(rows[i].unpackedSize, 0u);
            EXPECT_EQ(rows[i].storedSize, content.size());
        }
        ToolRun cat = runTool({"cat", file, expected->first});
        EXPECT_EQ(cat.exitCode, 0) << cat.err;
        EXPECT_TRUE(cat.out == content) << "cat gives other bytes";
    }
    EXPECT_EQ(next, package.size());
    EXPECT_FALSE(compresses(payload["/files/noise.bin"]));
    EXPECT_TRUE(compresses(payload["/files/big.txt"]));

    ToolRun verified = runTool({"verify", file});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.out, "ok: " + std::to_string(payload.size()) +
                                " entries, " + std::to_string(package.size()) +
                                " bytes\n");

    ToolRun extracted = runTool({"extract", file, "-C", scratch.at("all")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    std::vector<std::pair<std::string, std::string>> want(payload.begin(),
                                                          payload.end());
    EXPECT_TRUE(treeContents(scratch.at("all")) == want);

    ToolRun some =
        runTool({"extract", file, "-C", scratch.at("some"), "/files/deep"});
    ASSERT_EQ(some.exitCode, 0) << some.err;
    auto part = treeContents(scratch.at("some"));
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].first, "/files/deep/er/x.dat");
}

INSTANTIATE_TEST_SUITE_P(PackAndBuild, RoundTripTest,
                         ::testing::Values(RoundTripCase{"pack"},
                                           RoundTripCase{"build"}),
                         [](const auto& info) {
                             return std::string(info.param.command);
                         });

class PackToolTest : public ::testing::Test {
protected:
    ScratchDir scratch;
};

// build --package takes a bare package or the package of another setup, and
// gives the same setup as packing the directory.
TEST_F(PackToolTest, BuildTakesAnExistingPackage) {
    writePayload(scratch, "payload", samplePayload());
    scratch.write("stub.exe", "MZ first stub");
    scratch.write("other.exe", "MZ another stub, longer than the first");
    const std::string dir = scratch.at("payload");
    ASSERT_EQ(runTool({"pack", dir, "-o", scratch.at("p.daf")}).exitCode, 0);
    ASSERT_EQ(runTool({"build", "--stub", scratch.at("stub.exe"), dir, "-o",
                       scratch.at("direct.exe"), "--no-lint"})
                  .exitCode,
              0);
    ASSERT_EQ(runTool({"build", "--stub", scratch.at("other.exe"), dir, "-o",
                       scratch.at("other-direct.exe"), "--no-lint"})
                  .exitCode,
              0);

    struct Case {
        const char* package;
        const char* stub;
        const char* expected;
    } cases[] = {
        {"p.daf", "stub.exe", "direct.exe"},
        {"direct.exe", "stub.exe", "direct.exe"},
        {"direct.exe", "other.exe", "other-direct.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package) + " with " + c.stub);
        ToolRun run = runTool({"build", "--stub", scratch.at(c.stub),
                               "--package", scratch.at(c.package), "-o",
                               scratch.at("rebuilt.exe"), "--no-lint"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(readBytes(scratch.at("rebuilt.exe")) ==
                    readBytes(scratch.at(c.expected)));
    }
}

// The package depends on the input only: not on the run, not on the number
// of threads or which of them finished first.
TEST_F(PackToolTest, SameInputGivesTheSamePackage) {
    for (int i = 0; i < 150; ++i) {
        std::string name = "payload/d" + std::to_string(i % 7) + "/f" +
                           std::to_string(i) + ".txt";
        scratch.write(name, i % 3 ? textBytes(500 + 97 * i, i)
                                  : noiseBytes(300 + 13 * i, i));
    }
    const std::string dir = scratch.at("payload");
    std::vector<std::vector<std::string>> runs = {
        {"pack", dir, "-o", scratch.at("a.daf")},
        {"pack", dir, "-o", scratch.at("b.daf")},
        {"pack", dir, "-o", scratch.at("c.daf"), "--jobs", "1"},
        {"pack", dir, "-o", scratch.at("d.daf"), "-j", "13"},
        {"pack", dir, "-o", scratch.at("e.daf"), "--level=9", "--jobs=3"},
    };
    for (const auto& args : runs) {
        ToolRun run = runTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const std::string first = readBytes(scratch.at("a.daf"));
    for (const char* other : {"b.daf", "c.daf", "d.daf", "e.daf"}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(readBytes(scratch.at(other)) == first);
    }
}

namespace {

// Bytes from a two-letter alphabet: every position has thousands of
// earlier candidates of a few bytes, so level 9 walks its longest chains
// (64 KiB take a tenth of a second, more than 6 MiB of other files).
std::string twoLetterBytes(size_t count, uint32_t seed) {
    std::string bytes(count, 'a');
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (seed >> 31) bytes[i] = 'b';
    }
    return bytes;
}

}  // namespace

// A slow first entry (one task of its own whatever the block size) while
// the other threads finish 6 MiB of small files behind it: more results
// wait than memory keeps, and the writer takes them back from the scratch
// file in most runs with several threads. The package is the one a single
// thread writes.
TEST_F(PackToolTest, ResultsWaitingBehindASlowEntryKeepThePackage) {
    scratch.write("payload/a.txt", twoLetterBytes(64 << 10, 3));
    for (int i = 0; i < 96; ++i)
        scratch.write("payload/n/" + std::to_string(100 + i) + ".bin",
                      i % 4 ? noiseBytes(64 << 10, i) : textBytes(64 << 10, i));
    const std::string dir = scratch.at("payload");
    ToolRun one =
        runTool({"pack", dir, "-o", scratch.at("one.daf"), "-j", "1"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ToolRun many =
        runTool({"pack", dir, "-o", scratch.at("many.daf"), "-j", "8"});
    ASSERT_EQ(many.exitCode, 0) << many.err;
    EXPECT_TRUE(readBytes(scratch.at("many.daf")) ==
                readBytes(scratch.at("one.daf")));
    EXPECT_EQ(runTool({"verify", scratch.at("many.daf")}).exitCode, 0);
}

// --level reaches zlib: level 0 cannot make anything smaller, so every entry
// is stored; every level gives a package that verifies.
TEST_F(PackToolTest, LevelChoosesTheCompression) {
    scratch.write("payload/a.txt", textBytes(20000, 5));
    scratch.write("payload/b.txt", textBytes(40000, 6));
    struct Case {
        const char* level;
        unsigned flags;
    } cases[] = {{"0", 0}, {"1", 1}, {"6", 1}, {"9", 1}};
    std::map<std::string, size_t> sizes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::string out = scratch.at(std::string("l") + c.level + ".daf");
        ToolRun run = runTool(
            {"pack", scratch.at("payload"), "-o", out, "--level", c.level});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const ListRow& row : parseList(runTool({"list", out}).out))
            EXPECT_EQ(row.flags, c.flags) << row.name;
        EXPECT_EQ(runTool({"verify", out}).exitCode, 0);
        sizes[c.level] = readBytes(out).size();
    }
    EXPECT_GT(sizes["1"], sizes["9"]);
}

// The manifest gives the order, marks entries stored, adds numbered ones,
// takes whole directories, and leaves out everything it does not list.
TEST_F(PackToolTest, ManifestGivesOrderStoredAndNumberedEntries) {
    const std::string log = textBytes(8000, 11);
    const std::string blob = textBytes(3000, 12);
    scratch.write("payload/a.txt", "alpha");
    scratch.write("payload/b.txt", "bravo");
    scratch.write("payload/sub/d.txt", "delta");
    scratch.write("payload/sub/c.txt", "charlie");
    scratch.write("payload/with space.txt", "spaced");
    scratch.write("payload/#hash.txt", "hash");
    scratch.write("payload/log.txt", log);
    scratch.write("payload/blob.bin", blob);
    scratch.write("payload/notes.txt", "not packed");
    scratch.write("payload/manifest",
                  "; the order of the package\r\n"
                  "   ; indented comment\n"
                  "\n"
                  "b.txt\r\n"
                  "/a.txt\n"
                  "sub\n"
                  "\"with space.txt\"\n"
                  "\t\"#hash.txt\"\n"
                  "log.txt   stored\n"
                  "#7 blob.bin\n"
                  "#0 /log.txt\n");
    const std::string out = scratch.at("m.daf");
    ToolRun run = runTool({"pack", scratch.at("payload"), "-o", out,
                           "--manifest", scratch.at("payload/manifest")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    struct Row {
        const char* name;
        unsigned flags;
        size_t unpacked;
    } want[] = {
        {"/b.txt", 0, 0},     {"/a.txt", 0, 0},          {"/sub/c.txt", 0, 0},
        {"/sub/d.txt", 0, 0}, {"/with space.txt", 0, 0}, {"/#hash.txt", 0, 0},
        {"/log.txt", 0, 0},   {"#7", 3, blob.size()},    {"#0", 3, log.size()},
    };
    std::vector<ListRow> rows = parseList(runTool({"list", out}).out);
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(rows[i].name, want[i].name);
        EXPECT_EQ(rows[i].flags, want[i].flags);
        EXPECT_EQ(rows[i].unpackedSize, want[i].unpacked);
    }
    EXPECT_EQ(runTool({"cat", out, "/log.txt"}).out, log);
    EXPECT_EQ(
        runTool({"verify", out}).out,
        "ok: 9 entries, " + std::to_string(readBytes(out).size()) + " bytes\n");
    // Numbered entries have no name to be written under.
    ASSERT_EQ(runTool({"extract", out, "-C", scratch.at("x")}).exitCode, 0);
    EXPECT_EQ(treeContents(scratch.at("x")).size(), 7u);
}

// The sample payload builds into a setup with its manifest, "/date" stored
// as the setup expects it, and without the files that are not payload.
TEST_F(PackToolTest, SamplePayloadBuildsWithItsManifest) {
    const std::string source = std::getenv("LYRENTA_SOURCE_DIR");
    scratch.write("stub.exe", "MZ stub");
    const std::string setup = scratch.at("sample.exe");
    const std::string sample = stageSample(scratch, "sample").string();
    ToolRun run =
        runTool({"build", "--stub", scratch.at("stub.exe"), sample, "-o", setup,
                 "--manifest", source + "/sample/manifest"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(runTool({"verify", setup}).exitCode, 0);
    bool sawDate = false;
    for (const ListRow& row : parseList(runTool({"list", setup}).out)) {
        EXPECT_TRUE(row.name == "/date" || row.name.rfind("/res/", 0) == 0 ||
                    row.name.rfind("/files/", 0) == 0)
            << row.name << " is not payload";
        if (row.name != "/date") continue;
        sawDate = true;
        EXPECT_EQ(row.flags, 0u);
        EXPECT_EQ(row.storedSize, 25u);
        EXPECT_EQ(row.unpackedSize, 0u);
    }
    EXPECT_TRUE(sawDate);
    EXPECT_EQ(runTool({"cat", setup, "/res/installoptions.xml"}).out,
              readBytes(source + "/sample/res/installoptions.xml"));
}

// An empty directory is a valid, empty package: nothing to extract is no
// fault, but a prefix that matches nothing is.
TEST_F(PackToolTest, EmptyPayload) {
    fs::create_directories(scratch.path() / "payload");
    const std::string out = scratch.at("e.daf");
    ASSERT_EQ(runTool({"pack", scratch.at("payload"), "-o", out}).exitCode, 0);
    EXPECT_EQ(readBytes(out).size(), PackageHeaderSizeV2);
    ToolRun list = runTool({"list", out});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(runTool({"verify", out}).out, "ok: 0 entries, 48 bytes\n");
    EXPECT_EQ(runTool({"extract", out, "-C", scratch.at("x")}).exitCode, 0);
    EXPECT_TRUE(fs::is_directory(scratch.at("x")));
    ToolRun some = runTool({"extract", out, "-C", scratch.at("y"), "/files"});
    EXPECT_EQ(some.exitCode, 1);
    EXPECT_NE(some.err.find("no entry begins with \"/files\""),
              std::string::npos)
        << some.err;
}

// A successful pack replaces an existing output; leaves no temporary file.
TEST_F(PackToolTest, OutputIsReplacedWhole) {
    scratch.write("payload/a.txt", "new");
    scratch.write("out.daf", "an older package");
    ASSERT_EQ(
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("out.daf")})
            .exitCode,
        0);
    EXPECT_EQ(runTool({"cat", scratch.at("out.daf"), "/a.txt"}).out, "new");
    EXPECT_FALSE(hasPartialFiles(scratch.path()));

    ToolRun nowhere = runTool({"pack", scratch.at("payload"), "-o",
                               scratch.at("missing/dir/out.daf")});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_NE(nowhere.err.find("missing/dir/out.daf"), std::string::npos)
        << nowhere.err;
}

// Progress goes to stderr: a bar redrawn in place on a terminal, one line
// per tenth of the work on a log with --progress=always, nothing otherwise;
// the package is the same whatever is shown.
TEST_F(PackToolTest, ProgressFollowsTheTerminalAndTheOption) {
    for (int i = 0; i < 40; ++i)
        scratch.write("payload/f" + std::to_string(i), textBytes(20000, i));
    const std::string dir = scratch.at("payload");
    const std::string summary = "pack: 40 entries, 800000 bytes in, ";
    struct Case {
        const char* label;
        bool terminal;
        std::vector<std::string> options;
        bool bar;      // "\rpack [" redrawn
        int logLines;  // lines "pack: N%, ..."
        bool summaryLine;
    } cases[] = {
        {"log, auto", false, {}, false, false, true},
        {"log, always", false, {"--progress=always"}, false, true, true},
        {"log, quiet",
         false,
         {"-q", "--progress", "always"},
         false,
         false,
         false},
        {"terminal, auto", true, {}, true, false, true},
        {"terminal, never", true, {"--progress=never"}, false, false, true},
        {"terminal, quiet", true, {"--quiet"}, false, false, false},
    };
    std::string first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"pack", dir, "-o",
                                         scratch.at("out.daf")};
        args.insert(args.end(), c.options.begin(), c.options.end());
#ifndef _WIN32
        ToolRun run = c.terminal ? runToolWithTerminal(args) : runTool(args);
#else
        if (c.terminal) continue;
        ToolRun run = runTool(args);
#endif
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string err = run.err;
        EXPECT_EQ(contains(err, "\rpack ["), c.bar) << err;
        if (c.bar) {
            EXPECT_TRUE(contains(err, "100%  40/40, 0.8/0.8 MB")) << err;
        }
        int logLines = 0;
        for (size_t at = err.find("pack: "); at != std::string::npos;
             at = err.find("pack: ", at + 1))
            logLines += err.compare(at, summary.size(), summary) != 0;
        EXPECT_EQ(logLines > 1, c.logLines) << err;
        EXPECT_LE(logLines, 11) << "one line per tenth at most\n" << err;
        if (c.logLines) {
            EXPECT_TRUE(contains(err, "pack: 100%, 40/40 entries, 0.8/0.8 MB"))
                << err;
            // Nothing is redrawn: no carriage return but a line end's.
            for (size_t at = err.find('\r'); at != std::string::npos;
                 at = err.find('\r', at + 1))
                EXPECT_EQ(err.compare(at, 2, "\r\n"), 0) << err;
        }
        EXPECT_EQ(contains(err, summary), c.summaryLine) << err;
        const std::string bytes = readBytes(scratch.at("out.daf"));
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first);
    }
#ifndef _WIN32
    ToolRun verify = runToolWithTerminal({"verify", scratch.at("out.daf")});
    EXPECT_NE(verify.err.find("\rverify ["), std::string::npos) << verify.err;
#endif
}

}  // namespace
