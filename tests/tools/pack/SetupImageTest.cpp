#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JsonReader.h"
#include "ToolRunner.h"
#include "package/ImageView.h"
#include "package/PackageWriter.h"

#ifdef _WIN32
#include <windows.h>

#include <imagehlp.h>
#endif

// Setups built from a real PE program: the PE checksum build writes and
// verify checks, and how a damaged setup is named whatever the program holds.

namespace {

void put16(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 2; ++i) bytes[at + i] = char(value >> (8 * i));
}
void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
}
uint32_t get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

constexpr size_t ChecksumAt = 0x58 + 64;
constexpr uint32_t StaleChecksum = 0x0BADC0DE;

// A PE32 program as the linker lays one out: 0x200 bytes of headers, then
// one section holding `body`, padded to 0x200. Like the setup program, its
// data may hold the trailer's and the package's magic strings. The header
// carries a checksum that no longer matches.
std::string program(const std::string& body) {
    const size_t raw = (body.size() + 0x1FF) & ~size_t(0x1FF);
    std::string image(0x200 + raw, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, 0x40);
    std::memcpy(&image[0x40], "PE\0\0", 4);
    put16(image, 0x44, 0x14C);  // i386
    put16(image, 0x46, 1);      // one section
    put16(image, 0x54, 0xE0);   // optional header size
    put16(image, 0x56, 0x102);
    put16(image, 0x58, 0x10B);  // PE32
    put32(image, 0x58 + 60, 0x200);
    put32(image, ChecksumAt, StaleChecksum);
    put32(image, 0x58 + 92, 16);
    const size_t section = 0x58 + 0xE0;
    std::memcpy(&image[section], ".rdata", 6);
    put32(image, section + 8, uint32_t(body.size()));
    put32(image, section + 12, 0x1000);
    put32(image, section + 16, uint32_t(raw));
    put32(image, section + 20, 0x200);
    std::memcpy(&image[0x200], body.data(), body.size());
    return image;
}

// What the real setup program's data holds: both magics, and the trailer's
// magic followed by bytes that look like a length and a CRC, further from
// its end than the setup's trailer search reaches.
std::string programWithMagics() {
    return program("strings " + std::string(TrailerMagic) + "\x10\0\0\0abcd" +
                   std::string(PackageMagicV2, PackageMagicSize) + " more" +
                   std::string(2 * TrailerSearchWindow, 'c'));
}

class SetupImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.write("payload/res/a.txt", textBytes(3000, 1));
        scratch.write("payload/files/b.txt", "bee");
        scratch.write("stub.exe", programWithMagics());
        ASSERT_EQ(
            runTool({"pack", scratch.at("payload"), "-o", scratch.at("p.daf")})
                .exitCode,
            0);
        ToolRun built = runTool({"build", "--stub", scratch.at("stub.exe"),
                                 "--package", scratch.at("p.daf"), "-o",
                                 scratch.at("s.exe"), "--no-lint"});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        setup = readBytes(scratch.at("s.exe"));
    }

    ScratchDir scratch;
    std::string setup;
};

TEST_F(SetupImageTest, BuildWritesTheChecksumOfTheFinishedSetup) {
    const uint32_t written = get32(setup, ChecksumAt);
    EXPECT_NE(written, StaleChecksum);
    EXPECT_NE(written, 0u);
#ifdef _WIN32
    // The system's own computation of the same file.
    DWORD header = 0, computed = 0;
    ASSERT_NE(CheckSumMappedFile(reinterpret_cast<void*>(&setup[0]),
                                 DWORD(setup.size()), &header, &computed),
              nullptr);
    EXPECT_EQ(header, written);
    EXPECT_EQ(computed, written);
#endif
    ToolRun verified = runTool({"verify", "--json", scratch.at("s.exe")});
    EXPECT_EQ(verified.err, "");
    JsonValue json;
    ASSERT_TRUE(parseJson(verified.out, &json)) << verified.out;
    EXPECT_EQ(json["checksum"].text, "ok");

    // A byte of the program changed after the build: the package and its
    // CRC are intact, so the setup still verifies, with a warning.
    std::string changed = setup;
    changed[0x210] = char(changed[0x210] ^ 1);
    scratch.write("changed.exe", changed);
    ToolRun warned = runTool({"verify", scratch.at("changed.exe")});
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_TRUE(contains(warned.err, "warning: the PE checksum in its header"))
        << warned.err;
    EXPECT_TRUE(runTool({"-q", "verify", scratch.at("changed.exe")}).err == "");
    // A checksum of 0 claims nothing.
    put32(changed, ChecksumAt, 0);
    scratch.write("unset.exe", changed);
    ToolRun unset = runTool({"verify", "--json", scratch.at("unset.exe")});
    EXPECT_EQ(unset.err, "");
    ASSERT_TRUE(parseJson(unset.out, &json)) << unset.out;
    EXPECT_EQ(json["checksum"].text, "none");
}

// The checksum is summed over stub, package and trailer as they are
// written; a package of odd length puts the trailer's words across the
// word boundary, so both parities must give the checksum verify computes
// over the whole file.
TEST_F(SetupImageTest, TheChecksumHoldsForPackagesOfEitherParity) {
    bool seen[2] = {false, false};
    for (const char* content : {"bee", "bees", "bee!!", "bees!!"}) {
        SCOPED_TRACE(content);
        scratch.write("odd/res/a.txt", textBytes(3000, 1));
        scratch.write("odd/files/b.txt", content);
        ToolRun built = runTool({"-q", "build", "--stub",
                                 scratch.at("stub.exe"), scratch.at("odd"),
                                 "-o", scratch.at("odd.exe"), "--no-lint"});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        const std::string bytes = readBytes(scratch.at("odd.exe"));
        const uint32_t packageLength =
            get32(bytes, bytes.size() - TrailerSize + TrailerMagicSize);
        seen[packageLength % 2] = true;
        ToolRun verified = runTool({"verify", "--json", scratch.at("odd.exe")});
        JsonValue json;
        ASSERT_TRUE(parseJson(verified.out, &json)) << verified.out;
        EXPECT_EQ(json["checksum"].text, "ok");
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both parities of the package length";
}

// The program holds the trailer's magic and the package's: a setup that
// lost its end is still named cut short, and a bare program a stub.
TEST_F(SetupImageTest, DamageIsNamedWhateverTheProgramHolds) {
    const struct {
        const char* label;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"the program alone", programWithMagics(),
         "this is a setup stub without a package"},
        {"the end cut off", setup.substr(0, setup.size() - 100),
         "the file ends before its trailer: cut short?"},
        {"cut inside the program", setup.substr(0, 0x300),
         "the file ends inside its program: cut short?"},
        {"bytes appended", setup + std::string(5000, 'x'),
         "were bytes appended to the setup?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        scratch.write("damaged.exe", c.bytes);
        ToolRun verify = runTool({"verify", scratch.at("damaged.exe")});
        EXPECT_EQ(verify.exitCode, 1);
        EXPECT_TRUE(contains(verify.err, c.fault)) << verify.err;
    }
}

}  // namespace
