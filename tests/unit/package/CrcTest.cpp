#include "package/Crc.h"

#include <gtest/gtest.h>

#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

namespace {

using CrcFunction = void (*)(uint32_t*, const uint8_t*, size_t);

struct CrcWay {
    const char* name;
    CrcFunction update;
    bool available;
};

// Every way the CRC can be computed on this processor: the dispatched one,
// the portable tables and, where the processor has it, carry-less
// multiplication. The Windows build runs the same cases under Wine.
std::vector<CrcWay> crcWays() {
    return {{"dispatched", crcUpdate, true},
            {"portable", crcUpdatePortable, true},
            {"carryless", crcUpdateCarryless, crcCarrylessAvailable()}};
}

class CrcWays : public ::testing::TestWithParam<CrcWay> {
protected:
    void SetUp() override {
        if (!GetParam().available)
            GTEST_SKIP() << "this processor has no carry-less multiplication";
    }
    uint32_t crcOf(const uint8_t* bytes, size_t count,
                   uint32_t start = CrcInitial) {
        uint32_t crc = start;
        GetParam().update(&crc, bytes, count);
        return crc;
    }
};

}  // namespace

TEST_P(CrcWays, CheckValueOfTheMpeg2Parameters) {
    const char* check = "123456789";
    EXPECT_EQ(crcOf(reinterpret_cast<const uint8_t*>(check), 9), 0x0376E6E7u);
    EXPECT_EQ(crcOf(nullptr, 0), CrcInitial);
}

// Lengths and alignments around the 16-byte blocks, the 64-byte folds and
// the shortest input that is folded, and the three-lane stripes of long
// inputs, against the bit-by-bit reference.
TEST_P(CrcWays, MatchesTheBitwiseReferenceAtEveryLengthAndAlignment) {
    Bytes data = testpkg::noiseBytes(420000, 3);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (size_t n : {1023, 1024, 1025, 8207, 65535, 65600, 65601, 131200,
                     196799, 196800, 196801, 196815, 196816, 393600, 419983})
        lengths.push_back(n);
    for (size_t length : lengths) {
        for (size_t shift : {0, 1, 3, 7, 15}) {
            ASSERT_EQ(crcOf(data.data() + shift, length),
                      testpkg::referenceCrc(data.data() + shift, length))
                << "length " << length << " shift " << shift;
        }
    }
}

TEST_P(CrcWays, UpdatesInPiecesEqualOnePass) {
    Bytes data = testpkg::noiseBytes(400000, 9);
    uint32_t whole = crcOf(data.data(), data.size());
    for (size_t cut :
         {0, 1, 15, 16, 17, 127, 128, 9000, 196800, 399999, 400000}) {
        uint32_t crc = crcOf(data.data(), cut);
        EXPECT_EQ(crcOf(data.data() + cut, data.size() - cut, crc), whole)
            << "cut at " << cut;
    }
    // Any starting value carries through, not only the initial one.
    EXPECT_EQ(crcOf(data.data(), data.size(), 0x12345678u),
              testpkg::referenceCrc(data.data(), data.size(), 0x12345678u));
    EXPECT_EQ(crcOf(data.data(), 200, 0u),
              testpkg::referenceCrc(data.data(), 200, 0u));
}

INSTANTIATE_TEST_SUITE_P(Crc, CrcWays, ::testing::ValuesIn(crcWays()),
                         [](const ::testing::TestParamInfo<CrcWay>& info) {
                             return std::string(info.param.name);
                         });
