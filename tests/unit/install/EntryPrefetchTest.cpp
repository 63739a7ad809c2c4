// Entries loaded ahead on helper threads come out as the package gives
// them, in the extraction's order, whatever the budget and the number of
// helpers, also when positions are passed over.
#include "install/EntryPrefetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/PackageArchive.h"
#include "tests/unit/install/InstallTestKit.h"

namespace {

// Text that inflates to many times its packed size, and bytes that do not
// compress, of a few sizes.
std::string entryBytes(size_t i) {
    std::string bytes;
    const size_t size = 1000 + (i % 5) * 7000;
    uint32_t seed = static_cast<uint32_t>(i) * 2654435761u + 1;
    for (size_t k = 0; k < size; ++k) {
        seed = seed * 1103515245u + 12345u;
        bytes += i % 2 ? char(seed >> 24) : char('a' + k % 7);
    }
    return bytes;
}

TEST(EntryPrefetchTest, GivesEveryEntryInOrderWhateverTheBudgetAndHelpers) {
    constexpr size_t Count = 40;
    MemoryPackage package;
    for (size_t i = 0; i < Count; ++i)
        package.add("/files/f" + std::to_string(i), entryBytes(i));
    ASSERT_TRUE(package.open());
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < Count; ++i) order.push_back(i);

    const struct {
        const char* what;
        uint64_t budget;
        uint64_t aheadFrom;
        unsigned helpers;
        size_t skipEvery;  // positions not asked for (0: none)
    } cases[] = {
        {"no helpers", 1u << 20, 0, 0, 0},
        {"three helpers, room for many", 1u << 20, 0, 3, 0},
        {"a budget smaller than most entries", 9000, 0, 3, 0},
        {"a budget smaller than every entry", 10, 0, 2, 0},
        {"only the larger entries ahead", 1u << 20, 20000, 3, 0},
        {"every third position passed over", 1u << 20, 0, 3, 3},
        {"passed over with a tight budget", 20000, 0, 2, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EntryPrefetch prefetch(package.archive(), order, test.budget,
                               test.aheadFrom, test.helpers);
        for (size_t position = 0; position < Count; ++position) {
            if (test.skipEvery != 0 && position % test.skipEvery == 1) {
                // Give the helpers time to load what is then dropped.
                Sleep(1);
                continue;
            }
            uint32_t size = 0;
            EntryData data(prefetch.take(position, &size));
            ASSERT_TRUE(data) << position;
            EXPECT_EQ(entryBytes(position),
                      std::string(reinterpret_cast<char*>(data.get()), size))
                << position;
        }
    }
}

TEST(EntryPrefetchTest, EntryThatDoesNotLoadIsNullAndTheRestStillCome) {
    MemoryPackage package;
    package.add("/files/a", entryBytes(0));
    package.add("/files/b", entryBytes(1));
    ASSERT_TRUE(package.open());
    // An index past the directory loads nothing, as loadEntryAt answers.
    EntryPrefetch prefetch(package.archive(), {0, 99, 1}, 1u << 20, 0, 2);
    uint32_t size = 0;
    EXPECT_TRUE(EntryData(prefetch.take(0, &size)));
    EXPECT_FALSE(EntryData(prefetch.take(1, &size)));
    EntryData last(prefetch.take(2, &size));
    ASSERT_TRUE(last);
    EXPECT_EQ(entryBytes(1),
              std::string(reinterpret_cast<char*>(last.get()), size));
    // Positions only grow: one already taken, or past the end, is null.
    EXPECT_FALSE(EntryData(prefetch.take(0, &size)));
    EXPECT_FALSE(EntryData(prefetch.take(3, &size)));
}

}  // namespace
