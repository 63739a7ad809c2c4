#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/Handles.h"
#include "core/Thread.h"

class PackageArchive;

// Loads (reads and inflates) the entries an extraction will ask for ahead of
// it, on other threads, while the extraction writes the current one: the
// extraction still takes them one by one in its own order, so that
// everything it does and reports stays as without the helpers. Entries
// loaded ahead hold at most `budget` bytes of unpacked data (a package read
// from a file, not the setup's mapped one, also holds an entry's packed
// bytes while it inflates); an entry larger than that, or one that unpacks to
// less than `aheadFrom` bytes (cheaper to inflate than to hand over), is loaded
// by take() itself, as without helpers. Without helper threads (one
// processor, none could start, or no entry worth it) take() loads every
// entry itself.
class EntryPrefetch {
public:
    // `order` lists entry indices of `package` in the order take() will be
    // called with their positions.
    EntryPrefetch(PackageArchive& package, std::vector<uint32_t> order,
                  uint64_t budget, uint64_t aheadFrom, unsigned helpers);
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The data of the entry at `position` of the order, as
    // PackageArchive::loadEntryAt gives it (the caller frees it), or null.
    // Positions only grow; the ones passed over are dropped.
    uint8_t* take(size_t position, uint32_t* size);

private:
    enum class State { Waiting, Loading, Ready, Taken };
    struct Slot {
        State state = State::Waiting;
        uint8_t* data = nullptr;
        uint32_t size = 0;
        uint64_t cost = 0;  // its unpacked bytes
    };

    static DWORD WINAPI helperThread(void* self);
    void help();
    bool claimable(size_t position) const;
    void dropBefore(size_t position);

    PackageArchive& package_;
    std::vector<uint32_t> order_;
    std::vector<Slot> slots_;
    uint64_t budget_;
    uint64_t reserved_ = 0;  // bytes of slots loading or ready
    size_t next_ = 0;        // the first position no helper has claimed
    size_t cursor_ = 0;      // the first position take() may still ask
    bool stopping_ = false;
    SlimLock lock_;
    SlimCondition changed_;
    std::vector<KernelHandle> threads_;
};
