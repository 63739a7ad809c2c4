#include "package/Crc.h"

#include <gtest/gtest.h>

#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

TEST(Crc, CheckValueOfTheMpeg2Parameters) {
    const char* check = "123456789";
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, reinterpret_cast<const uint8_t*>(check), 9);
    EXPECT_EQ(crc, 0x0376E6E7u);
    uint32_t empty = CrcInitial;
    crcUpdate(&empty, nullptr, 0);
    EXPECT_EQ(empty, CrcInitial);
}

// Lengths and alignments around the 16-byte blocks and the two-lane split
// of long inputs, against the bit-by-bit reference.
TEST(Crc, MatchesTheBitwiseReferenceAtEveryLengthAndAlignment) {
    Bytes data = testpkg::noiseBytes(70000, 3);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (size_t n :
         {8191, 8192, 8193, 8207, 8208, 8223, 8224, 8225, 65535, 69983})
        lengths.push_back(n);
    for (size_t length : lengths) {
        for (size_t shift : {0, 1, 3, 7, 15}) {
            uint32_t crc = CrcInitial;
            crcUpdate(&crc, data.data() + shift, length);
            ASSERT_EQ(crc, testpkg::referenceCrc(data.data() + shift, length))
                << "length " << length << " shift " << shift;
        }
    }
}

TEST(Crc, UpdatesInPiecesEqualOnePass) {
    Bytes data = testpkg::noiseBytes(40000, 9);
    uint32_t whole = CrcInitial;
    crcUpdate(&whole, data.data(), data.size());
    for (size_t cut : {0, 1, 15, 16, 17, 9000, 20000, 39999, 40000}) {
        uint32_t crc = CrcInitial;
        crcUpdate(&crc, data.data(), cut);
        crcUpdate(&crc, data.data() + cut, data.size() - cut);
        EXPECT_EQ(crc, whole) << "cut at " << cut;
    }
    // Any starting value carries through, not only the initial one.
    uint32_t seeded = 0x12345678u;
    crcUpdate(&seeded, data.data(), data.size());
    EXPECT_EQ(seeded,
              testpkg::referenceCrc(data.data(), data.size(), 0x12345678u));
}
