#include "install/EntryPrefetch.h"

#include <cstdint>
#include <utility>

#include "package/PackageArchive.h"

namespace {

constexpr SIZE_T HelperStack = 256 * 1024;

// What an entry holds once loaded. A package in memory (the setup's own)
// inflates straight from it; one read from a file also holds the packed
// bytes for the moment of inflating.
uint64_t loadCost(const PackageEntry& entry) {
    return entry.isCompressed() ? entry.unpackedSize : entry.storedSize;
}

}  // namespace

EntryPrefetch::EntryPrefetch(PackageArchive& package,
                             std::vector<uint32_t> order, uint64_t budget,
                             uint64_t aheadFrom, unsigned helpers)
    : package_(package),
      order_(std::move(order)),
      slots_(order_.size()),
      budget_(budget) {
    const PackageDirectory* directory = package_.directory();
    size_t worthIt = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        Slot& slot = slots_[i];
        // Never loaded ahead unless it fits the budget and is large enough.
        slot.cost = UINT64_MAX;
        if (directory == nullptr || order_[i] >= directory->entries.size())
            continue;
        const PackageEntry& entry = directory->entries[order_[i]];
        if (loadCost(entry) < aheadFrom || loadCost(entry) > budget_) continue;
        slot.cost = loadCost(entry);
        ++worthIt;
    }
    if (worthIt < 2) helpers = 0;
    for (unsigned i = 0; i < helpers; ++i) {
        // Inflating needs little stack: a small one keeps the commit low.
        KernelHandle thread(
            CreateThread(nullptr, HelperStack, helperThread, this,
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        // Fewer helpers only load less ahead.
        if (!thread) break;
        threads_.push_back(std::move(thread));
    }
}

EntryPrefetch::~EntryPrefetch() {
    lock_.lock();
    stopping_ = true;
    lock_.unlock();
    changed_.wakeAll();
    for (KernelHandle& thread : threads_)
        WaitForSingleObject(thread.get(), INFINITE);
    for (Slot& slot : slots_)
        if (slot.state == State::Ready)
            PackageArchive::freeEntryData(slot.data);
}

DWORD WINAPI EntryPrefetch::helperThread(void* self) {
    static_cast<EntryPrefetch*>(self)->help();
    return 0;
}

// A helper loads the next position nobody has claimed when its bytes fit
// the budget; one that never fits is left to take().
bool EntryPrefetch::claimable(size_t position) const {
    const Slot& slot = slots_[position];
    return slot.state == State::Waiting && slot.cost <= budget_ &&
           reserved_ + slot.cost <= budget_;
}

void EntryPrefetch::help() {
    lock_.lock();
    for (;;) {
        // Positions take() has passed, or claimed itself, are skipped.
        while (next_ < slots_.size() &&
               (next_ < cursor_ || slots_[next_].state != State::Waiting ||
                slots_[next_].cost > budget_))
            ++next_;
        if (stopping_ || next_ >= slots_.size()) break;
        if (!claimable(next_)) {
            changed_.wait(lock_);
            continue;
        }
        const size_t position = next_++;
        Slot& slot = slots_[position];
        slot.state = State::Loading;
        reserved_ += slot.cost;
        lock_.unlock();
        uint32_t size = 0;
        uint8_t* data = package_.loadEntryAt(order_[position], &size);
        lock_.lock();
        reserved_ -= slot.cost;
        if (position < cursor_) {
            // Passed over while it loaded.
            PackageArchive::freeEntryData(data);
            slot.state = State::Taken;
        } else {
            slot.data = data;
            slot.size = size;
            slot.cost = data != nullptr ? size : 0;
            reserved_ += slot.cost;
            slot.state = State::Ready;
        }
        changed_.wakeAll();
    }
    lock_.unlock();
}

void EntryPrefetch::dropBefore(size_t position) {
    for (size_t i = cursor_; i < position && i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.state == State::Ready) {
            PackageArchive::freeEntryData(slot.data);
            reserved_ -= slot.cost;
            slot.state = State::Taken;
        } else if (slot.state == State::Waiting) {
            slot.state = State::Taken;
        }
        // A slot still loading is freed by its helper (position < cursor_).
    }
}

uint8_t* EntryPrefetch::take(size_t position, uint32_t* size) {
    if (position >= slots_.size() || position < cursor_) return nullptr;
    if (threads_.empty()) {
        // Nothing is loaded ahead: no lock, no wake-up for each entry.
        cursor_ = position + 1;
        return package_.loadEntryAt(order_[position], size);
    }
    lock_.lock();
    dropBefore(position);
    // While take() waits for it, the position is the cursor: a helper
    // keeps what it loads there.
    cursor_ = position;
    Slot& slot = slots_[position];
    if (slot.state == State::Waiting) {
        // Nobody has started it: loaded here, as without helpers.
        slot.state = State::Taken;
        cursor_ = position + 1;
        lock_.unlock();
        changed_.wakeAll();
        return package_.loadEntryAt(order_[position], size);
    }
    while (slot.state == State::Loading) changed_.wait(lock_);
    cursor_ = position + 1;
    uint8_t* data = nullptr;
    if (slot.state == State::Ready) {
        data = std::exchange(slot.data, nullptr);
        reserved_ -= slot.cost;
        slot.state = State::Taken;
        if (size != nullptr) *size = slot.size;
    }
    lock_.unlock();
    // The bytes it held may let a helper start the next one.
    changed_.wakeAll();
    return data;
}
