// The release setup's crc32() gives zlib's CRC-32: the standard check value,
// the start value for a null buffer, and a CRC carried across pieces.
#include <zlib.h>

#include <gtest/gtest.h>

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

}  // namespace
