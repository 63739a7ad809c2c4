#include "tools/pack/ParallelPacker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/ProgressBar.h"

namespace {

constexpr size_t NoFault = SIZE_MAX;

// What the threads share. Items are claimed in increasing order, and an item
// is skipped only when a lower one has already failed: so every item below
// the lowest failure is packed, and that failure is the one reported.
struct Work {
    const std::vector<PayloadItem>* items;
    int level;
    std::vector<PackedData>* results;
    std::vector<std::string> faults;
    std::atomic<size_t> next{0};
    std::atomic<size_t> firstFault{NoFault};
    std::atomic<uint64_t> bytesDone{0};
    std::atomic<uint64_t> itemsDone{0};
    std::mutex lock;
    std::condition_variable progressed;
    unsigned running = 0;
};

void noteFault(Work& work, size_t index) {
    size_t seen = work.firstFault.load();
    while (index < seen &&
           !work.firstFault.compare_exchange_weak(seen, index)) {
    }
}

void packItem(Work& work, size_t index) {
    const PayloadItem& item = (*work.items)[index];
    std::vector<uint8_t> bytes;
    std::string why;
    // What is read is checked again: the file may have been swapped for a
    // link since the scan.
    if (!readBelow(item.root, item.relative, &bytes, &why)) {
        work.faults[index] = why;
        noteFault(work, index);
        return;
    }
    PackedData& result = (*work.results)[index];
    if (item.stored) {
        result.bytes = std::move(bytes);
    } else if (!PackageWriter::packData(bytes.data(), bytes.size(), work.level,
                                        &result)) {
        work.faults[index] = "cannot compress (out of memory)";
        noteFault(work, index);
        return;
    }
    work.bytesDone += bytes.size();
    ++work.itemsDone;
}

void worker(Work& work) {
    while (true) {
        size_t index = work.next++;
        if (index >= work.items->size() || index > work.firstFault.load())
            break;
        packItem(work, index);
        work.progressed.notify_one();
    }
    std::lock_guard<std::mutex> guard(work.lock);
    --work.running;
    work.progressed.notify_one();
}

uint64_t totalSize(const std::vector<PayloadItem>& items) {
    uint64_t total = 0;
    std::error_code ec;
    for (const PayloadItem& item : items) {
        uintmax_t size = std::filesystem::file_size(item.source, ec);
        if (!ec) total += size;
    }
    return total;
}

}  // namespace

ParallelPacker::ParallelPacker(const std::vector<PayloadItem>& items, int level,
                               unsigned jobs)
    : items_(items), level_(level), jobs_(jobs) {}

ParallelPacker::~ParallelPacker() = default;

bool ParallelPacker::run(std::vector<PackedData>* results) {
    results->assign(items_.size(), PackedData());
    Work work;
    work.items = &items_;
    work.level = level_;
    work.results = results;
    work.faults.assign(items_.size(), std::string());

    unsigned jobs = jobs_ ? jobs_ : std::thread::hardware_concurrency();
    if (jobs == 0) jobs = 1;
    if (jobs > items_.size()) jobs = unsigned(items_.size());

    ProgressBar bar("pack", totalSize(items_), items_.size());
    std::vector<std::thread> threads;
    work.running = jobs;
    for (unsigned i = 0; i < jobs; ++i)
        threads.emplace_back(worker, std::ref(work));
    {
        std::unique_lock<std::mutex> guard(work.lock);
        while (work.running > 0) {
            work.progressed.wait_for(guard, std::chrono::milliseconds(100));
            bar.update(work.bytesDone, work.itemsDone);
        }
    }
    for (std::thread& thread : threads) thread.join();
    bar.finish();

    size_t failed = work.firstFault.load();
    if (failed == NoFault) return true;
    faultFile_ = items_[failed].label;
    fault_ = work.faults[failed];
    results->clear();
    return false;
}
