#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteStreamMemory, ReadsAreShortAtTheEndAndFailPastIt) {
    uint8_t block[5] = {1, 2, 3, 4, 5};
    ByteStream s;
    ASSERT_TRUE(s.attachMemory(block, sizeof block, nullptr));
    uint8_t out[8] = {};
    uint32_t done = 99;
    EXPECT_FALSE(s.read(out, 0, &done));
    EXPECT_EQ(done, 99u);
    EXPECT_TRUE(s.read(out, 8, &done));
    EXPECT_EQ(done, 5u);
    EXPECT_FALSE(s.read(out, 1, &done));
}

TEST(ByteStreamMemory, SeekCurrentMovesBackAndSeekPastEndMakesReadsFail) {
    uint8_t block[20] = {};
    ByteStream s;
    s.attachMemory(block, sizeof block, nullptr);
    EXPECT_EQ(s.seek(15, SeekBegin), 15u);
    EXPECT_EQ(s.seek(-12, SeekCurrent), 3u);
    EXPECT_EQ(s.seek(-4, SeekEnd), 16u);
    EXPECT_EQ(s.seek(30, SeekBegin), 30u);
    uint8_t b;
    uint32_t done;
    EXPECT_FALSE(s.read(&b, 1, &done));
}
