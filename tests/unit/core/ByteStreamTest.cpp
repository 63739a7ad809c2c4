/*
 * Pins down how a ByteStream reads, writes, seeks and lends out its content, first over a block of
 * memory and then over a file on disk. Both modes share one interface but differ at the edges: a
 * read of nothing or at the end fails in memory and succeeds with a count of 0 in a file. Memory
 * streams may grow through a callback, for which Grower keeps the storage and the last request.
 * Copies are checked for what they share with their source and for what survives once the source
 * is closed.
 */
#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/unit/core/ScratchDir.h"

namespace {

// Byte i holds i + 1, so a value read back tells its offset: 19 came from offset 18. Values wrap
// at 256, so offset 255 holds 0 and offset 299 holds 44.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i + 1);
    return v;
}

}  // namespace

TEST(ByteStreamMemory, ReadsAreShortAtTheEndAndFailPastIt) {
    uint8_t block[5] = {1, 2, 3, 4, 5};
    ByteStream s;
    ASSERT_TRUE(s.attachMemory(block, sizeof block, nullptr));
    uint8_t out[8] = {};
    // The preset 99 shows that a refused read of nothing leaves the count alone.
    uint32_t done = 99;
    EXPECT_FALSE(s.read(out, 0, &done));
    EXPECT_EQ(done, 99u);
    // Asking for 8 of 5 bytes succeeds with 5; only the next read, which starts at the end, fails.
    EXPECT_TRUE(s.read(out, 8, &done));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::memcmp(out, block, 5), 0);
    EXPECT_FALSE(s.read(out, 1, &done));
}

TEST(ByteStreamMemory, SeekCurrentMovesBackAndSeekPastEndMakesReadsFail) {
    uint8_t block[20] = {};
    ByteStream s;
    s.attachMemory(block, sizeof block, nullptr);
    EXPECT_EQ(s.seek(15, SeekBegin), 15u);
    // 15 - 12 = 3, and from the end 20 - 4 = 16.
    EXPECT_EQ(s.seek(-12, SeekCurrent), 3u);
    EXPECT_EQ(s.seek(-4, SeekEnd), 16u);
    EXPECT_EQ(s.seek(7, 9), 0u);  // an unknown origin goes to the start
    // The seek itself accepts 30 in a block of 20 and does not clamp it; the refusal comes with
    // the read or write that follows.
    EXPECT_EQ(s.seek(30, SeekBegin), 30u);
    uint8_t b;
    uint32_t done;
    EXPECT_FALSE(s.read(&b, 1, &done));
    EXPECT_FALSE(s.write(&b, 1, &done));
}

TEST(ByteStreamMemory, FixedBlockWritesWhatFitsAndRefusesAtTheEnd) {
    uint8_t block[6] = {};
    ByteStream s;
    s.attachMemory(block, sizeof block, nullptr);
    s.seek(4, SeekBegin);
    std::vector<uint8_t> source = counting(5);
    uint32_t done = 0;
    // Position 4 of 6 leaves room for 2 of the 5 bytes, and the cut write still counts as a
    // success, so a caller has to look at the count.
    ASSERT_TRUE(s.write(source.data(), 5, &done));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(block[4], 1);
    EXPECT_EQ(block[5], 2);
    // A seek by 0 from the current position reports the position without moving it.
    EXPECT_EQ(s.seek(0, SeekCurrent), 6u);
    EXPECT_FALSE(s.write(source.data(), 1, &done));
    // Back at the start there is room again, so the failure below comes from the zero length and
    // not from the position.
    s.seek(0, SeekBegin);
    EXPECT_FALSE(s.write(source.data(), 0, &done));
}

namespace {

// A growable block for the growBlock callback: records what was asked for.
struct Grower {
    // The callback receives just the stream and two sizes, so its state has to be static. It
    // outlives a test, which is why each test sets the values it depends on before using them.
    static std::vector<uint8_t> storage;
    static uint32_t askedSize;
    static uint32_t askedNeeded;
    static bool allow;
    static bool grow(ByteStream& stream, uint32_t size, uint32_t needed) {
        askedSize = size;
        askedNeeded = needed;
        if (!allow) return false;
        storage.resize(needed);
        // resize may move the storage, so the stream must get the new address before the callback
        // reports success; otherwise it would go on with the old block.
        stream.replaceBlock(storage.data());
        return true;
    }
};
std::vector<uint8_t> Grower::storage;
uint32_t Grower::askedSize;
uint32_t Grower::askedNeeded;
bool Grower::allow;

}  // namespace

TEST(ByteStreamMemory, GrowBlockIsAskedForExactlyWhatTheWriteNeeds) {
    Grower::storage.assign(4, 0);
    Grower::allow = true;
    ByteStream s;
    s.attachMemory(Grower::storage.data(), 4, &Grower::grow);
    s.seek(3, SeekBegin);
    std::vector<uint8_t> source = counting(10);
    uint32_t done = 0;
    ASSERT_TRUE(s.write(source.data(), 10, &done));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(Grower::askedSize, 4u);
    // The write starts at 3 and is 10 long, so 13 bytes are needed in all, not 10 more than the
    // old 4.
    EXPECT_EQ(Grower::askedNeeded, 13u);
    uint32_t size = 0;
    ASSERT_TRUE(s.querySize(&size));
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(std::memcmp(Grower::storage.data() + 3, source.data(), 10), 0);
    // A write must start inside the block even when it could grow.
    EXPECT_FALSE(s.write(source.data(), 1, &done));
}

TEST(ByteStreamMemory, RefusedGrowthFailsTheWriteAndKeepsThePosition) {
    Grower::storage.assign(4, 0);
    Grower::allow = false;
    ByteStream s;
    s.attachMemory(Grower::storage.data(), 4, &Grower::grow);
    s.seek(2, SeekBegin);
    uint8_t source[5] = {9, 9, 9, 9, 9};
    uint32_t done = 77;
    // Two of the five bytes would fit, but with a callback that refuses, none is written. Without
    // a callback the same write would be cut to 2 and succeed.
    EXPECT_FALSE(s.write(source, 5, &done));
    EXPECT_EQ(s.seek(0, SeekCurrent), 2u);
    EXPECT_EQ(Grower::storage[2], 0);
}

TEST(ByteStreamMemory, AttachCloseAndTheNotOpenState) {
    ByteStream s;
    uint8_t out[4];
    // size starts at 5 so that the 0 checked later must come from querySize, which clears it even
    // when it fails.
    uint32_t done = 0, size = 5;
    const uint8_t* data = nullptr;
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.close());
    EXPECT_FALSE(s.read(out, 4, &done));
    EXPECT_FALSE(s.write(out, 4, &done));
    EXPECT_EQ(s.seek(3, SeekBegin), 0u);
    EXPECT_FALSE(s.querySize(&size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(s.contentView(&data, &done));
    // A null block is refused whatever its size, and the stream stays closed.
    EXPECT_FALSE(s.attachMemory(nullptr, 10, nullptr));
    EXPECT_FALSE(s.isOpen());

    uint8_t block[3] = {1, 2, 3};
    ASSERT_TRUE(s.attachMemory(block, 3, nullptr));
    EXPECT_TRUE(s.isOpen());
    EXPECT_TRUE(s.close());
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.close());
}

TEST(ByteStreamMemory, ContentViewIsTheBlockAndCopiesShareIt) {
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ByteStream s;
    s.attachMemory(block, sizeof block, &Grower::grow);
    s.seek(5, SeekBegin);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // In memory mode the view covers the whole block from its start, although the position is 5.
    ASSERT_TRUE(s.contentView(&data, &length));
    EXPECT_EQ(data, block);
    EXPECT_EQ(length, 8u);
    s.releaseContentView();

    ByteStream copy;
    copy.copyFrom(s);
    EXPECT_TRUE(copy.isOpen());
    EXPECT_EQ(copy.block(), block);
    EXPECT_EQ(copy.seek(0, SeekCurrent), 5u);
    // The copy has no growBlock: a write past the end is cut.
    Grower::askedNeeded = 0;
    uint8_t source[6] = {};
    uint32_t done = 0;
    ASSERT_TRUE(copy.write(source, 6, &done));
    // The copy took over position 5, so 8 - 5 = 3 bytes fit.
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(Grower::askedNeeded, 0u);

    ByteStream closed;
    // Copying from a closed stream closes a destination that was open.
    copy.copyFrom(closed);
    EXPECT_FALSE(copy.isOpen());
}

// The same operations in file mode (Win32 handles under Wine, descriptors on
// the host).
class ByteStreamFile : public ::testing::Test {
protected:
    // Must stay above path, whose initializer uses it: members are initialized in the order of
    // declaration.
    ScratchDir scratch;
    std::string path = scratch.file("data.bin");
};

TEST_F(ByteStreamFile, CreationModesOfOpenFile) {
    std::string missing = scratch.file("missing.bin");
    ByteStream s;
    EXPECT_FALSE(s.openFile(missing.c_str(), StreamFlagsReadShared));
    EXPECT_FALSE(s.isOpen());
    EXPECT_TRUE(s.fileName().empty());

    writeFileBytes(path, counting(100));
    // StreamCreateNew refuses a file that exists; the open after it still finds all 100 bytes.
    EXPECT_FALSE(s.openFile(path.c_str(), StreamWrite | StreamCreateNew));
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsReadShared));
    EXPECT_EQ(s.fileName(), path);
    uint32_t size = 0;
    ASSERT_TRUE(s.querySize(&size));
    EXPECT_EQ(size, 100u);
    EXPECT_TRUE(s.close());
    EXPECT_TRUE(s.fileName().empty());

    // 18: write, create or truncate.
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsExtract));
    // Closed before the file is read back by its path, here and after the write below.
    s.close();
    EXPECT_TRUE(readFileBytes(path).empty());

    std::string created = scratch.file("created.bin");
    ASSERT_TRUE(s.openFile(created.c_str(),
                           StreamRead | StreamWrite | StreamOpenAlways));
    uint8_t byte = 42;
    uint32_t done = 0;
    EXPECT_TRUE(s.write(&byte, 1, &done));
    EXPECT_EQ(done, 1u);
    s.close();
    EXPECT_EQ(readFileBytes(created), std::vector<uint8_t>{42});
}

TEST_F(ByteStreamFile, ReadsAndSeeks) {
    writeFileBytes(path, counting(40));
    ByteStream s;
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsReadShared));
    uint8_t out[64];
    uint32_t done = 99;
    // Unlike memory mode, reading nothing from a file succeeds.
    EXPECT_TRUE(s.read(out, 0, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(s.seek(30, SeekBegin), 30u);
    EXPECT_EQ(s.seek(-12, SeekCurrent), 18u);
    // Offsets 18 and 19 are read, which leaves 40 - 20 = 20 bytes for the next read, though it
    // asks for 64.
    ASSERT_TRUE(s.read(out, 2, &done));
    EXPECT_EQ(out[0], 19);
    ASSERT_TRUE(s.read(out, 64, &done));
    EXPECT_EQ(done, 20u);
    // At the end of the file a read succeeds with nothing read.
    EXPECT_TRUE(s.read(out, 4, &done));
    EXPECT_EQ(done, 0u);
}

TEST_F(ByteStreamFile, SeekEndCountsTheSameWayInBothModes) {
    std::vector<uint8_t> bytes = counting(40);
    writeFileBytes(path, bytes);
    ByteStream file, memory;
    ASSERT_TRUE(file.openFile(path.c_str(), StreamFlagsReadShared));
    memory.attachMemory(bytes.data(), 40, nullptr);
    for (int32_t distance : {0, -1, -12, -40}) {
        EXPECT_EQ(file.seek(distance, SeekEnd), memory.seek(distance, SeekEnd))
            << distance;
        uint8_t a = 0, b = 0;
        uint32_t done = 0;
        // At distance 0 both streams stand at the end, with no byte to compare. At -12 both stand
        // at 28 and read 29.
        if (distance < 0) {
            file.read(&a, 1, &done);
            memory.read(&b, 1, &done);
            EXPECT_EQ(a, b) << distance;
        }
    }
}

TEST_F(ByteStreamFile, ContentViewReadsOnceAndCopiesShareTheBuffer) {
    std::vector<uint8_t> bytes = counting(300);
    writeFileBytes(path, bytes);
    ByteStream s;
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsReadShared));
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(s.contentView(&data, &length));
    ASSERT_EQ(length, 300u);
    EXPECT_EQ(std::memcmp(data, bytes.data(), 300), 0);

    ByteStream a, b;
    a.copyFrom(s);
    // Copied from the copy, so sharing has to hold along a chain; the equal pointers below prove
    // that one buffer serves all three.
    b.copyFrom(a);
    EXPECT_EQ(a.fileName(), path);
    const uint8_t* viewA = nullptr;
    const uint8_t* viewB = nullptr;
    uint32_t lengthA = 0, lengthB = 0;
    ASSERT_TRUE(a.contentView(&viewA, &lengthA));
    ASSERT_TRUE(b.contentView(&viewB, &lengthB));
    EXPECT_EQ(viewA, data);
    EXPECT_EQ(viewB, data);
    EXPECT_EQ(lengthB, 300u);
    s.releaseContentView();
    s.close();
    // The copies still hold their references after the source let go.
    EXPECT_EQ(viewA[299], bytes[299]);
    // Each stream gives up its own view. viewB is read after two releases but before b's own,
    // since the buffer need last only until the final one.
    a.releaseContentView();
    EXPECT_EQ(viewB[0], bytes[0]);
    b.releaseContentView();

    // The duplicated handle is a stream of its own.
    uint32_t size = 0;
    ASSERT_TRUE(b.querySize(&size));
    EXPECT_EQ(size, 300u);
}

TEST_F(ByteStreamFile, ContentViewFromTheMiddleHoldsWhatWasRead) {
    writeFileBytes(path, counting(100));
    ByteStream s;
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsReadShared));
    s.seek(60, SeekBegin);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(s.contentView(&data, &length));
    // A file's view starts at the current position, unlike a memory view: 100 - 60 = 40 bytes, the
    // first of them 61.
    EXPECT_EQ(length, 40u);
    EXPECT_EQ(data[0], 61);
    // A copy sees the cached content with the length that was really read,
    // not the size of the file.
    ByteStream copy;
    copy.copyFrom(s);
    ASSERT_TRUE(copy.contentView(&data, &length));
    EXPECT_EQ(length, 40u);
    copy.releaseContentView();
    s.releaseContentView();
}

TEST_F(ByteStreamFile, WritesGoToTheFile) {
    ByteStream s;
    ASSERT_TRUE(s.openFile(path.c_str(), StreamFlagsExtract));
    std::vector<uint8_t> bytes = counting(1000);
    uint32_t done = 0;
    ASSERT_TRUE(s.write(bytes.data(), 1000, &done));
    EXPECT_EQ(done, 1000u);
    // Writing nothing to a file succeeds with a count of 0, where a memory stream refuses it.
    EXPECT_TRUE(s.write(bytes.data(), 0, &done));
    EXPECT_EQ(done, 0u);
    s.close();
    EXPECT_EQ(readFileBytes(path), bytes);
}
