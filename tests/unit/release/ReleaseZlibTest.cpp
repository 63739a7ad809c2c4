// The release setup's crc32() and adler32() give zlib's values: the standard
// check values, the start value for a null buffer, and a sum carried across
// pieces.
#include <zlib.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

const Bytef* bytes(const char* text) {
    return reinterpret_cast<const Bytef*>(text);
}

TEST(ReleaseZlib, Crc32GivesTheStandardValues) {
    EXPECT_EQ(crc32(0, nullptr, 0), 0u);
    EXPECT_EQ(crc32(0, bytes(""), 0), 0u);
    EXPECT_EQ(crc32(0, bytes("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(0, bytes("a"), 1), 0xE8B7BE43u);
    EXPECT_EQ(crc32(crc32(0, bytes("1234"), 4), bytes("56789"), 5),
              0xCBF43926u);
}

// The Adler-32 sums are reduced every 5552 bytes: runs of 0xFF one past that
// and far past it give the values zlib gives.
TEST(ReleaseZlib, Adler32GivesZlibsValues) {
    EXPECT_EQ(adler32(0, nullptr, 0), 1u);
    EXPECT_EQ(adler32(1, bytes(""), 0), 1u);
    EXPECT_EQ(adler32(1, bytes("Wikipedia"), 9), 0x11E60398u);
    EXPECT_EQ(adler32(adler32(1, bytes("1234"), 4), bytes("56789"), 5),
              adler32(1, bytes("123456789"), 9));
    const std::vector<Bytef> ones(100000, 0xFF);
    EXPECT_EQ(adler32(1, ones.data(), 5553), 0x8E299C8Bu);
    EXPECT_EQ(adler32(1, ones.data(), uInt(ones.size())), 0x149A302Cu);
}

}  // namespace
