/*
 * Checks the package layout that PackageWriter produces, then runs the tool's reading commands on
 * damaged, odd or hand-made packages and judges them by exit code, message and files left behind.
 * Entry data from stored() or compressed() goes into a PackageWriter, and build() turns that into
 * a plain string which a test can patch, cut or wrap with setupOf(). The result is written to a
 * scratch directory and handed to runTool(). Only the first test loads entries through
 * PackageArchive directly. Damage has to be applied before setupOf() when the trailer should match
 * it, and afterwards when the mismatch itself is the subject.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ToolRunner.h"
#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"

namespace fs = std::filesystem;

// Packages the packer would refuse to make, written with PackageWriter
// directly: what the reading commands do with hostile or damaged input.

namespace {

// Each byte passes through uint8_t first: where char is signed, 0x80 would otherwise widen to
// 0xFFFFFF80 and spoil the higher bytes. The caller makes sure that four bytes exist from `at` on,
// since operator[] checks nothing.
uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) |
           uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Overwrites four bytes in place, lowest first, and never grows the string, so the string must
// already reach `at + 4`.
void putLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
}

PackedData stored(const std::string& bytes) {
    return PackageWriter::storedData(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

PackedData compressed(const std::string& bytes) {
    PackedData packed;
    PackageWriter::packData(reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size(), 9, &packed);
    return packed;
}

// A failed build marks the test as failed but does not stop it, because the ASSERT macros cannot
// be used in a function that returns a value. The caller then goes on with whatever bytes there
// are.
std::string build(const PackageWriter& writer) {
    std::vector<uint8_t> package;
    EXPECT_TRUE(writer.build(&package));
    return std::string(package.begin(), package.end());
}

// The trailer is computed from the package alone, so the stub can change without making it wrong.
// Whatever is passed as the package, even a shortened one, gets a trailer that fits it.
std::string setupOf(const std::string& stub, const std::string& package) {
    uint8_t trailer[TrailerSize];
    PackageWriter::makeTrailer(reinterpret_cast<const uint8_t*>(package.data()),
                               uint32_t(package.size()), trailer);
    // The length is given explicitly because the trailer is binary and a zero byte would end a
    // string built from the pointer alone.
    return stub + package +
           std::string(reinterpret_cast<char*>(trailer), TrailerSize);
}

// The header fields the reader skips are the ones a writer fault would hide:
// they are checked byte for byte, and the reader must then load every entry.
TEST(PackageWriterTest, LaysOutHeaderDirectoryAndData) {
    const std::string text = textBytes(4000, 1);
    PackageWriter writer("lyrenta-pack");
    ASSERT_TRUE(writer.addNamed("/a", stored("first")));
    writer.addNumbered(5, compressed(text));
    ASSERT_TRUE(writer.addNamed("/bc", stored("")));
    const std::string package = build(writer);

    // Fatal, because the header reads below reach up to byte 47.
    ASSERT_GE(package.size(), 48u);
    EXPECT_EQ(package.substr(0, 12), std::string("DAF\0LISTREV2", 12));
    // Each record is 2 bytes of flags, a name with its closing NUL or a 4-byte number, and three
    // 32-bit fields. That makes 17 + 18 + 18 = 53 bytes, so the data starts at 48 + 53 = 101.
    const uint32_t directory = (2 + 3 + 12) + (2 + 4 + 12) + (2 + 4 + 12);
    EXPECT_EQ(le32(package, 12), 48 + directory);
    EXPECT_EQ(le32(package, 16), 0u);
    EXPECT_EQ(package.substr(20, 20),
              std::string("lyrenta-pack\0\0\0\0\0\0\0\0", 20));
    EXPECT_EQ(le32(package, 40), package.size());
    EXPECT_EQ(le32(package, 44), 3u);
    // The numbered record: flags, number, offset from dataStart, sizes.
    const size_t second = 48 + 17;
    // 1 marks compressed data and 2 a numbered entry, so this record carries both.
    EXPECT_EQ(uint8_t(package[second]), 3u);
    EXPECT_EQ(le32(package, second + 2), 5u);
    // The data of "/a", the five bytes of "first", lies in front of this entry's data.
    EXPECT_EQ(le32(package, second + 6), 5u);
    EXPECT_EQ(le32(package, second + 14), text.size());

    ByteStream stream;
    // `package` is const, and the stream is given a non-const pointer, hence a copy of its own
    // that outlives the archive's use below.
    std::string copy = package;
    ASSERT_TRUE(stream.attachMemory(reinterpret_cast<uint8_t*>(copy.data()),
                                    uint32_t(copy.size()), nullptr));
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    ASSERT_TRUE(archive);
    const std::string want[] = {"first", text, ""};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t size = 0;
        EntryData data(archive->loadEntryAt(i, &size));
        // This holds for the empty third entry too: it must load as a non-null buffer with size 0,
        // so that null can mean failure.
        ASSERT_TRUE(data) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size),
                  want[i]);
    }

    // 80 characters with the slash are refused. So is a name with a NUL inside, which would end
    // early in the NUL-terminated name field; the explicit length 4 keeps that NUL in the test
    // string.
    EXPECT_FALSE(writer.addNamed("/" + std::string(79, 'n'), stored("")));
    EXPECT_FALSE(writer.addNamed(std::string("/a\0b", 4), stored("")));
    // The tag field has 20 bytes. A longer tag is cut to 19 characters, here up to the space after
    // "than", and the last byte stays NUL.
    PackageWriter longTag("a tag of more than nineteen bytes");
    EXPECT_EQ(build(longTag).substr(20, 20),
              std::string("a tag of more than \0", 20));
}

// A name that could land outside the target directory stops the whole
// extraction before the first file is written.
TEST(CraftedPackageTest, ExtractRefusesNamesOutsideTheDirectory) {
    // Covers climbing with "..", drive letters, backslashes as separators, empty or dot components
    // and names without a leading slash. Components such as ".. " and "..." are here because
    // Windows drops trailing dots and spaces from names.
    const char* hostile[] = {
        "/../evil",
        "/a/../../evil",
        "//evil",
        "/C:/evil",
        "/c:evil",
        "/..\\evil",
        "/a\\..\\..\\evil",
        "/.. /evil",
        "/../",
        "/./evil",
        "evil",
        "/a/",
        "/...",
        "",
    };
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        ScratchDir scratch;
        PackageWriter writer("test");
        ASSERT_TRUE(writer.addNamed("/ok.txt", stored("ok")));
        // The writer has to accept these names, since the refusal under test is the tool's. The
        // entry sits between two good ones, so a check made entry by entry would already have
        // written "/ok.txt".
        ASSERT_TRUE(writer.addNamed(name, stored("evil")));
        ASSERT_TRUE(writer.addNamed("/z.txt", stored("z")));
        scratch.write("p.daf", build(writer));
        // Neither level exists yet, so looking for "deep" afterwards also catches a directory
        // created too early.
        const std::string target = scratch.at("deep/target");

        ToolRun run = runTool({"extract", scratch.at("p.daf"), "-C", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, "refused")) << run.err;
        EXPECT_FALSE(fs::exists(scratch.at("deep"))) << "something was written";

        // An extraction that does not choose the hostile entry goes ahead.
        ToolRun some =
            runTool({"extract", scratch.at("p.daf"), "-C", target, "/ok"});
        // "/ok" is a prefix that chooses "/ok.txt" and leaves out the refused entry.
        EXPECT_EQ(some.exitCode, 0) << some.err;
        EXPECT_EQ(readBytes(target + "/ok.txt"), "ok");
    }
}

// Damaged entries: verify names the first one with its fault, cat and
// extract refuse it, the good entries still load.
struct DamageCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* label;
    PackedData (*make)();
    bool cutLast;  // the damage is a package cut inside this, the last entry
    // A piece of the message expected from verify.
    const char* fault;
};

// Changing this length means changing the sizes quoted in damageCases, which are 6000 - 1 and 6000
// + 1.
const std::string damagedText = textBytes(6000, 7);

// The compressed stream stays intact and only the claimed size is wrong, so inflating without an
// error is not enough: the reader must compare the sizes as well.
PackedData claimsOneByteLess() {
    PackedData data = compressed(damagedText);
    data.unpackedSize -= 1;
    return data;
}

PackedData claimsOneByteMore() {
    PackedData data = compressed(damagedText);
    data.unpackedSize += 1;
    return data;
}

// Raw noise with the compressed flag set, so the reader tries to inflate bytes that are no zlib
// stream.
PackedData notZlib() {
    PackedData data = stored(noiseBytes(500, 3));
    data.compressed = true;
    data.unpackedSize = 1000;
    return data;
}

// Intact on its own; the test cuts the package inside it.
PackedData fine() {
    return compressed(damagedText);
}

class DamagedEntryTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedEntryTest, VerifyNamesTheFirstDamagedEntry) {
    const DamageCase& c = GetParam();
    ScratchDir scratch;
    PackageWriter writer("test");
    ASSERT_TRUE(writer.addNamed("/good", compressed(damagedText)));
    ASSERT_TRUE(writer.addNamed("/bad", c.make()));
    // With "/worse" damaged as well, a report about entry 1 shows that verify names the first
    // fault. It is left out for the cut, which takes bytes off the end and must hit "/bad".
    if (!c.cutLast) {
        ASSERT_TRUE(writer.addNamed("/worse", notZlib()));
    }
    std::string package = build(writer);
    // The header and directory keep their old values, so the last record now claims more than is
    // there. Cutting before setupOf() gives the setup a trailer that fits the short package, which
    // leaves the entry as the only fault.
    if (c.cutLast) package.resize(package.size() - 10);
    scratch.write("p.daf", package);
    scratch.write("s.exe", setupOf("MZ stub", package));

    for (const char* file : {"p.daf", "s.exe"}) {
        SCOPED_TRACE(file);
        const std::string path = scratch.at(file);
        ToolRun verify = runTool({"verify", path});
        EXPECT_EQ(verify.exitCode, 1);
        EXPECT_EQ(verify.out, "");
        EXPECT_TRUE(contains(verify.err, path + ": entry 1 \"/bad\": "))
            << verify.err;
        EXPECT_TRUE(contains(verify.err, c.fault)) << verify.err;

        ToolRun cat = runTool({"cat", path, "/bad"});
        EXPECT_EQ(cat.exitCode, 1);
        EXPECT_EQ(cat.out, "");
        EXPECT_TRUE(contains(cat.err, "\"/bad\" does not load")) << cat.err;
        // The damage next to it must not keep a good entry from loading.
        EXPECT_EQ(runTool({"cat", path, "/good"}).out, damagedText);
        EXPECT_EQ(runTool({"extract", path, "-C", scratch.at("x")}).exitCode,
                  1);
        // The directory is intact, so list still shows every entry.
        ToolRun list = runTool({"list", path});
        EXPECT_EQ(list.exitCode, 0);
        EXPECT_EQ(parseList(list.out).size(), c.cutLast ? 2u : 3u);
    }
}

const DamageCase damageCases[] = {
    {"InflatesLonger", claimsOneByteLess, false,
     "does not inflate to its unpacked size of 5999 bytes"},
    {"InflatesShorter", claimsOneByteMore, false,
     "does not inflate to its unpacked size of 6001 bytes"},
    {"NotZlib", notZlib, false, "does not inflate"},
    {"RunsPastTheEnd", fine, true, "runs past the end of the package"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEntryTest,
                         ::testing::ValuesIn(damageCases),
                         [](const auto& info) {
                             return std::string(info.param.label);
                         });

// What happens to the trailer and the bytes around it decides whether a
// setup holds a package at all.
TEST(CraftedPackageTest, SetupDamageIsNamed) {
    PackageWriter writer("test");
    ASSERT_TRUE(writer.addNamed("/a.txt", compressed(textBytes(3000, 2))));
    ASSERT_TRUE(writer.addNamed("/b.txt", stored("bee")));
    const std::string package = build(writer);
    // The stub is 2002 bytes long, so offset 100 used below lies well inside it.
    const std::string stub = "MZ" + noiseBytes(2000, 5);
    const std::string good = setupOf(stub, package);
    const size_t trailerAt = good.size() - TrailerSize;
    // The size reported is the package's, without stub or trailer.
    const std::string ok =
        "ok: 2 entries, " + std::to_string(package.size()) + " bytes\n";

    struct Case {
        const char* label;
        std::string bytes;
        const char* fault;  // null: verifies
    };
    // Flipping one bit makes the byte differ whatever its value was.
    auto changed = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = char(bytes[at] ^ 0x20);
        return bytes;
    };
    // The trailer holds the package length at offset 16 and its CRC at 20. Both are set, so a case
    // can choose whether the CRC would match.
    auto withLength = [&](uint32_t length, uint32_t crc) {
        std::string bytes = good;
        putLe32(bytes, trailerAt + 16, length);
        putLe32(bytes, trailerAt + 20, crc);
        return bytes;
    };
    // FirstPackageByteChanged breaks the magic too, yet the CRC is what gets named, so the CRC is
    // checked before the directory is read. EmptyPackage therefore needs a CRC that passes for
    // zero bytes to reach the directory fault. `trailerAt + 1` is the smallest length that does
    // not fit in front of the trailer. With 1000 bytes appended the trailer is still found, with
    // 5000 it is not.
    const Case cases[] = {
        {"StubChanged", changed(100), nullptr},
        {"BytesAfterTrailer", good + std::string(1000, 'x'), nullptr},
        {"PackageChanged", changed(stub.size() + package.size() / 2),
         "package CRC mismatch"},
        {"FirstPackageByteChanged", changed(stub.size()),
         "package CRC mismatch"},
        {"LengthTooLarge", withLength(uint32_t(trailerAt + 1), 0),
         "more than the"},
        {"MagicDamaged", changed(trailerAt + 3), "no package"},
        {"EmptyPackage", withLength(0, 0xFFFFFFFFu),
         "directory cannot be read"},
        {"TrailerBeyondWindow", good + std::string(5000, 'x'),
         "were bytes appended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir scratch;
        scratch.write("s.exe", c.bytes);
        ToolRun verify = runTool({"verify", scratch.at("s.exe")});
        ToolRun list = runTool({"list", scratch.at("s.exe")});
        if (!c.fault) {
            EXPECT_EQ(verify.exitCode, 0) << verify.err;
            EXPECT_EQ(verify.out, ok);
            EXPECT_EQ(parseList(list.out).size(), 2u);
            continue;
        }
        EXPECT_EQ(verify.exitCode, 1);
        // list must fail on the same damage, though only verify's wording is checked.
        EXPECT_EQ(list.exitCode, 1);
        EXPECT_TRUE(contains(verify.err, c.fault)) << verify.err;
    }
}

// A package is taken as it begins: a setup stored as its last entry does not
// make the tool read the inner package. A setup without a program is still a
// setup: its trailer is not part of the package.
TEST(CraftedPackageTest, WhereThePackageIs) {
    ScratchDir scratch;
    PackageWriter inner("inner");
    ASSERT_TRUE(inner.addNamed("/inner.txt", stored("inside")));
    PackageWriter outer("outer");
    ASSERT_TRUE(outer.addNamed("/first.txt", stored("one")));
    // Stored uncompressed as the last entry, the inner trailer ends the outer package unchanged,
    // where a search from the end of the file would meet it. The inner package has one entry and
    // the outer two, so the row count tells which was read.
    ASSERT_TRUE(
        outer.addNamed("/setup.exe", stored(setupOf("MZ", build(inner)))));
    const std::string bare = build(outer);
    scratch.write("bare.daf", bare);
    ToolRun list = runTool({"list", scratch.at("bare.daf")});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<ListRow> rows = parseList(list.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "/setup.exe");
    EXPECT_EQ(runTool({"verify", scratch.at("bare.daf")}).out,
              "ok: 2 entries, " + std::to_string(bare.size()) + " bytes\n");

    scratch.write("empty-stub", "");
    ToolRun built = runTool({"build", "--stub", scratch.at("empty-stub"),
                             "--package", scratch.at("bare.daf"), "-o",
                             scratch.at("nostub.exe"), "--no-lint"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // The stub adds nothing, so the file begins with the package's own bytes and only the trailer
    // at its end tells it from a bare package.
    EXPECT_EQ(readBytes(scratch.at("nostub.exe")).size(),
              bare.size() + TrailerSize);
    EXPECT_EQ(runTool({"verify", scratch.at("nostub.exe")}).out,
              "ok: 2 entries, " + std::to_string(bare.size()) + " bytes\n");
}

// list keeps every name on its line and in its field; numbered entries show
// their number. cat tells a missing name from a damaged entry.
TEST(CraftedPackageTest, ListAndCatOfUnusualEntries) {
    ScratchDir scratch;
    PackageWriter writer("test");
    // A tab, a backslash and a newline: the first and last would break list's fields and lines,
    // and the backslash is escaped so that a real one cannot be taken for an escape.
    ASSERT_TRUE(writer.addNamed("/a\tb\\c\n", stored("odd")));
    writer.addNumbered(42, stored("numbered"));
    ASSERT_TRUE(writer.addNamed("/twice", stored("first")));
    // The writer takes a name twice and list shows both, which gives four rows. Fetching by name
    // yields the later entry.
    ASSERT_TRUE(writer.addNamed("/twice", stored("second")));
    scratch.write("p.daf", build(writer));
    const std::string path = scratch.at("p.daf");

    ToolRun list = runTool({"list", path});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<ListRow> rows = parseList(list.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "/a\\x09b\\x5cc\\x0a");
    EXPECT_EQ(rows[1].name, "#42");
    EXPECT_EQ(rows[1].flags, 2u);

    // cat takes the name as it is in the package, not the escaped form that list prints.
    EXPECT_EQ(runTool({"cat", path, "/a\tb\\c\n"}).out, "odd");
    EXPECT_EQ(runTool({"cat", path, "/twice"}).out, "second");
    ToolRun missing = runTool({"cat", path, "/nope"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(contains(missing.err, path + ": no entry named \"/nope\""))
        << missing.err;
    // A numbered entry is fetched as list shows it; a name without its "/"
    // finds the named entry.
    EXPECT_EQ(runTool({"cat", path, "#42"}).out, "numbered");
    EXPECT_EQ(runTool({"cat", path, "twice"}).out, "second");
    ToolRun noNumber = runTool({"cat", path, "#7"});
    EXPECT_EQ(noNumber.exitCode, 1);
    EXPECT_TRUE(contains(noNumber.err, "no entry numbered #7")) << noNumber.err;
    ToolRun extracted =
        runTool({"extract", path, "-C", scratch.at("x"), "#42"});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
    EXPECT_EQ(readBytes(scratch.path() / "x" / "#42"), "numbered");
    // "twi" is a prefix without its slash and matches both entries named "/twice"; the file ends
    // up with the later one's data.
    EXPECT_EQ(runTool({"extract", path, "-C", scratch.at("y"), "twi"}).exitCode,
              0);
    EXPECT_EQ(readBytes(scratch.path() / "y" / "twice"), "second");
}

// A version 1 package (fixed 100-byte records, offsets from the origin) is
// read through the same commands.
TEST(CraftedPackageTest, VersionOnePackage) {
    // Put together by hand, because PackageWriter writes the newer layout with the LISTREV2 magic.
    const std::string text = textBytes(2000, 9);
    PackedData packedText = compressed(text);
    std::string header(108, '\0');
    header.replace(0, 12, std::string("DAF\0LIST\0\0\0\0", 12));
    // 108 bytes of header and two records of 100 make 308.
    const uint32_t dataStart = 108 + 2 * 100;
    putLe32(header, 12, dataStart);
    putLe32(header, 104, 2);
    // Flags at 0, a zero-padded name from 4 to 87, then offset, stored size and unpacked size at
    // 88, 92 and 96. The name replaces as many bytes as it has, so the record stays 100 bytes
    // long.
    auto record = [](uint32_t flags, const std::string& name, uint32_t offset,
                     uint32_t storedSize, uint32_t unpacked) {
        std::string r(100, '\0');
        putLe32(r, 0, flags);
        r.replace(4, name.size(), name);
        putLe32(r, 88, offset);
        putLe32(r, 92, storedSize);
        putLe32(r, 96, unpacked);
        return r;
    };
    const std::string plain = "version one";
    // The data must follow in the order the offsets promise: "version one" has 11 bytes at 308, so
    // the text starts at 319. The stored entry gives 0 as its unpacked size and must still load.
    std::string package =
        header + record(0, "/plain.txt", dataStart, uint32_t(plain.size()), 0) +
        record(1, "/text.txt", dataStart + uint32_t(plain.size()),
               uint32_t(packedText.bytes.size()), uint32_t(text.size())) +
        plain + std::string(packedText.bytes.begin(), packedText.bytes.end());
    ScratchDir scratch;
    scratch.write("v1.daf", package);
    const std::string path = scratch.at("v1.daf");
    std::vector<ListRow> rows = parseList(runTool({"list", path}).out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "/text.txt");
    EXPECT_EQ(rows[1].offset, dataStart + plain.size());
    EXPECT_EQ(runTool({"cat", path, "/text.txt"}).out, text);
    EXPECT_EQ(runTool({"verify", path}).exitCode, 0);
    ASSERT_EQ(runTool({"extract", path, "-C", scratch.at("x")}).exitCode, 0);
    EXPECT_EQ(readBytes(scratch.at("x/plain.txt")), plain);
}

}  // namespace
