/*
 * Loads entries of one archive from two threads and compares each result with the bytes that were
 * packed. The test runs once over a memory stream and once over a file. Both threads share the
 * archive, the stream below it and a failure counter, while the expected contents are only read
 * once the threads start.
 */
#include "package/PackageArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ByteStream.h"
#include "tests/unit/core/ScratchDir.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

// The main thread and the install worker load from the one archive at the
// same time. Each load moves the shared stream, so without serialisation one
// thread's seek lands between the other's seek and read.
class ConcurrentLoads : public ::testing::TestWithParam<bool> {
protected:
    bool fileMode() const { return GetParam(); }
};

// Bool() supplies false and true, which become the Memory and File runs.
INSTANTIATE_TEST_SUITE_P(Streams, ConcurrentLoads, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "File" : "Memory";
                         });

TEST_P(ConcurrentLoads, TwoThreadsGetEveryEntryIntact) {
    constexpr int EntryCount = 12;
    std::vector<Bytes> contents;
    std::vector<testpkg::Entry> entries;
    for (int i = 0; i < EntryCount; ++i) {
        size_t size = 20000 + size_t(i) * 3001;
        std::string name = "/files/entry" + std::to_string(i);
        // Even entries are compressed text and odd ones stored noise, so both ways of loading
        // overlap. Sizes run from 20000 to 53011 bytes and are all different, so a mixed-up entry
        // already shows in its size.
        if (i % 2 == 0) {
            contents.push_back(testpkg::textBytes(size, uint32_t(i)));
            entries.push_back(testpkg::compressed(name, contents.back()));
        } else {
            contents.push_back(testpkg::noiseBytes(size, uint32_t(i)));
            entries.push_back(testpkg::stored(name, contents.back()));
        }
    }
    Bytes package = testpkg::buildV2(entries);

    // Locals are destroyed in reverse order: the archive goes first, then the stream, then the
    // scratch directory.
    ScratchDir scratch;
    ByteStream stream;
    if (fileMode()) {
        std::string path = scratch.file("package.daf");
        writeFileBytes(path, package);
        ASSERT_TRUE(stream.openFile(path.c_str(), StreamFlagsReadShared));
    } else {
        stream.attachMemory(package.data(), uint32_t(package.size()), nullptr);
    }
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    ASSERT_TRUE(archive);

    const int rounds = fileMode() ? 300 : 1500;
    // Atomic because both threads add to it. The workers only count, and the verdict comes after
    // both joins.
    std::atomic<int> failures{0};
    auto worker = [&](uint32_t seed) {
        uint32_t state = seed;
        for (int round = 0; round < rounds; ++round) {
            // Each thread keeps its own generator state, and the unsigned wrap-around is intended.
            // The upper bits are used because the low ones repeat quickly: seed 1 starts with
            // entry 4, seed 2 with entry 5.
            state = state * 1664525u + 1013904223u;
            int index = int((state >> 16) % EntryCount);
            uint32_t size = 0;
            std::string name = "/files/entry" + std::to_string(index);
            // Rounds alternate between loading by index and by name; both must reach the same
            // entry, as the entries were added in index order.
            EntryData data(round % 2 == 0
                               ? archive->loadEntryAt(uint32_t(index), &size)
                               : archive->loadEntry(name.c_str(), &size));
            const Bytes& expected = contents[size_t(index)];
            // The order matters: memcmp runs only once the data is there and the sizes agree, so
            // it cannot read past the expected bytes.
            if (!data || size != expected.size() ||
                std::memcmp(data.get(), expected.data(), size) != 0)
                ++failures;
        }
    };
    std::thread first(worker, 1u);
    std::thread second(worker, 2u);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // Seeking by 0 from the current place only reports the position. It must be 0, so the loads
    // have to put the stream back where it was.
    EXPECT_EQ(stream.seek(0, SeekCurrent), 0u);
}
