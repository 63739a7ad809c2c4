#include "tools/pack/ParallelPacker.h"

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "package/PackageArchive.h"
#include "tools/pack/ProgressBar.h"

namespace {

constexpr uint64_t Limit32 = std::numeric_limits<uint32_t>::max();
// Deflate looks back at most this far: a block primed with it compresses
// as if the blocks before it were in the same stream.
constexpr uint32_t DictionarySize = 32768;
// Room for the sync-flush marker and the final empty block.
constexpr uint32_t FlushRoom = 64;
// Bytes held at once for tasks claimed but not yet written: the input of
// a task being compressed, then its result until the writer reaches it in
// package order. One bound for any thread count: more threads share it
// rather than each bringing its own, so memory does not grow with the
// cores. 16 MiB keeps 16 one-block tasks compressing side by side.
constexpr uint64_t BytesInFlight = 16ull << 20;
// Finished results waiting in memory for an earlier, slower entry (a large
// program at level 9 takes a tenth of a second while the other threads
// finish hundreds of small files) beyond this go to a scratch file until
// the writer reaches them: the threads keep working and memory stays put.
constexpr uint64_t WaitingInMemory = 4ull << 20;
// Payload bytes that make starting one more thread worth its cost.
constexpr uint64_t BytesPerThread = 24u << 10;

enum class TaskKind {
    Whole,   // an entry of at most one block, compressed by compress2
    Block,   // one block of a larger entry, raw deflate
    Copied,  // one block of a large entry that is never compressed
};

struct Task {
    size_t item;
    TaskKind kind;
    uint64_t offset;  // in the source file
    uint32_t length;
    bool first;
    bool last;
};

struct Result {
    bool done = false;
    std::string fault;
    ReadBuffer bytes;
    size_t used = 0;       // bytes of `bytes` that belong to the entry
    size_t held = 0;       // bytes counted in flight until it is written
    bool spilled = false;  // `used` bytes set aside in the scratch file
    uint64_t spillAt = 0;
    bool compressed = false;
    uint32_t adler = 1;
};

// The two bytes that begin a zlib stream as compress2 writes it: deflate
// with a 32 KiB window, no dictionary, and the level's class in FLEVEL.
void zlibHeader(int level, uint8_t out[2]) {
    unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (levelClass << 6);
    header += 31 - header % 31;
    out[0] = uint8_t(header >> 8);
    out[1] = uint8_t(header);
}

// One thread's deflate stream, made once and reset for every task: a
// fresh stream allocates and clears over 256 KiB, which costs more than
// compressing a small file. Raw deflate with what compress2 uses (32 KiB
// window, memory level 8) serves both kinds of task: a whole entry gets the
// zlib header and Adler-32 compress2 would write around the same deflate
// bytes, so one stream per thread is enough.
class Deflater {
public:
    explicit Deflater(int level) : level_(level) {}
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The stream reset for a new task, or null when zlib has no memory.
    z_stream* fresh() {
        if (ready_) return deflateReset(&stream_) == Z_OK ? &stream_ : nullptr;
        stream_ = z_stream();
        if (deflateInit2(&stream_, level_, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return nullptr;
        ready_ = true;
        return &stream_;
    }

private:
    int level_;
    z_stream stream_;
    bool ready_ = false;
};

constexpr uint32_t ZlibHeaderSize = 2;
constexpr uint32_t AdlerSize = 4;

void putAdler(uint32_t adler, uint8_t* out) {
    out[0] = uint8_t(adler >> 24);
    out[1] = uint8_t(adler >> 16);
    out[2] = uint8_t(adler >> 8);
    out[3] = uint8_t(adler);
}

// Deflates all of the input in one call; false unless it ends as asked.
bool deflateAll(z_stream* z, const uint8_t* data, uint32_t length, uint8_t* out,
                uLong capacity, int flush, size_t* used) {
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = length;
    z->next_out = out;
    z->avail_out = uInt(capacity);
    int rc = deflate(z, flush);
    *used = capacity - z->avail_out;
    return flush == Z_FINISH
               ? rc == Z_STREAM_END
               : rc == Z_OK && z->avail_in == 0 && z->avail_out > 0;
}

bool compressWhole(const Task& task, const PayloadItem& item, int level,
                   Deflater& deflater, Result* result) {
    ReadBuffer input;
    if (!readFileRange(*item.root, item.relative, 0, task.length, true, &input,
                       &result->fault))
        return false;
    if (item.stored) {
        result->bytes = std::move(input);
        result->used = task.length;
        return true;
    }
    // The same bytes compress2 writes, from a stream made once per thread:
    // header, raw deflate, Adler-32 of the input.
    z_stream* z = deflater.fresh();
    ReadBuffer packed;
    uLong room = z ? deflateBound(z, uLong(task.length)) + FlushRoom : 0;
    size_t deflated = 0;
    if (!z || !packed.allocate(ZlibHeaderSize + room + AdlerSize)) {
        result->fault = "cannot compress (out of memory)";
        return false;
    }
    if (!deflateAll(z, input.data(), task.length,
                    packed.data() + ZlibHeaderSize, room, Z_FINISH,
                    &deflated)) {
        result->fault = "cannot compress (zlib error)";
        return false;
    }
    zlibHeader(level, packed.data());
    putAdler(uint32_t(adler32(1, input.data(), task.length)),
             packed.data() + ZlibHeaderSize + deflated);
    size_t packedSize = ZlibHeaderSize + deflated + AdlerSize;
    // Stored as it is unless compression makes it smaller.
    if (packedSize >= task.length) {
        result->bytes = std::move(input);
        result->used = task.length;
        return true;
    }
    result->bytes = std::move(packed);
    result->used = packedSize;
    result->compressed = true;
    return true;
}

bool compressBlock(const Task& task, const PayloadItem& item,
                   Deflater& deflater, Result* result) {
    uint32_t primed = task.kind == TaskKind::Copied  ? 0
                      : task.offset < DictionarySize ? uint32_t(task.offset)
                                                     : DictionarySize;
    ReadBuffer input;
    if (!readFileRange(*item.root, item.relative, task.offset - primed,
                       primed + task.length, task.last, &input, &result->fault))
        return false;
    const uint8_t* data = input.data() + primed;
    if (task.kind == TaskKind::Copied) {
        result->bytes = std::move(input);
        result->used = task.length;
        return true;
    }
    result->adler = uint32_t(adler32(1, data, task.length));

    z_stream* z = deflater.fresh();
    if (!z) {
        result->fault = "cannot compress (out of memory)";
        return false;
    }
    if (primed) deflateSetDictionary(z, input.data(), primed);
    uLong bound = deflateBound(z, task.length) + FlushRoom;
    if (!result->bytes.allocate(bound)) {
        result->fault = "cannot compress (out of memory)";
        return false;
    }
    // A sync flush ends the block on a byte boundary with the deflate
    // stream still open, so the next block's bytes simply follow.
    if (!deflateAll(z, data, task.length, result->bytes.data(), bound,
                    task.last ? Z_FINISH : Z_SYNC_FLUSH, &result->used)) {
        result->fault = "cannot compress (zlib error)";
        return false;
    }
    result->compressed = true;
    return true;
}

// A result waits for the writer with only the bytes it needs: a compressed
// entry's buffer was sized for the worst case.
void trim(Result* result) {
    constexpr size_t Slack = 4096;
    if (result->bytes.size() <= result->used + Slack) {
        result->held = result->bytes.size();
        return;
    }
    ReadBuffer exact;
    if (exact.allocate(result->used)) {
        std::memcpy(exact.data(), result->bytes.data(), result->used);
        result->bytes = std::move(exact);
    }
    result->held = result->bytes.size();
}

// Writes that follow one another are gathered into one: a package of
// thousands of small entries would otherwise cost the writer, which every
// thread waits on, a seek and a write for each of them. Pieces of a block's
// size go straight through.
class GatheringSink : public PackageSink {
public:
    explicit GatheringSink(PackageSink& sink) : sink_(sink) {}

    bool writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                 std::string* why) override {
        if (used_ && (offset != start_ + used_ || used_ + count > Capacity) &&
            !flush(why))
            return false;
        if (count >= Capacity / 2)
            return sink_.writeAt(offset, bytes, count, why);
        if (!buffer_.data() && !buffer_.allocate(Capacity))
            return sink_.writeAt(offset, bytes, count, why);
        if (!used_) start_ = offset;
        std::memcpy(buffer_.data() + used_, bytes, count);
        used_ += count;
        return true;
    }
    bool readAt(uint64_t offset, uint8_t* bytes, size_t count,
                std::string* why) override {
        return flush(why) && sink_.readAt(offset, bytes, count, why);
    }
    bool flush(std::string* why) {
        if (!used_) return true;
        size_t count = used_;
        used_ = 0;
        return sink_.writeAt(start_, buffer_.data(), count, why);
    }

private:
    static constexpr size_t Capacity = 256u << 10;
    PackageSink& sink_;
    ReadBuffer buffer_;
    uint64_t start_ = 0;
    size_t used_ = 0;
};

// Where finished results wait once too many wait in memory: a file of the
// system's temporary folder, appended to by the workers and read back by
// the writer, one at a time. Made when first needed.
class SpillFile {
public:
    // False when the bytes could not be set aside (they then stay in
    // memory: setting aside only saves memory).
    bool put(const uint8_t* bytes, size_t count, uint64_t* at) {
        std::lock_guard<std::mutex> guard(lock_);
        std::string why;
        if (!open_ && !broken_) {
            open_ = file_.openScratch(&why);
            broken_ = !open_;
        }
        if (broken_) return false;
        if (!file_.writeAt(end_, bytes, count, &why)) {
            // A failed write drops the file; what it held is lost.
            broken_ = true;
            return false;
        }
        *at = end_;
        end_ += count;
        return true;
    }
    bool get(uint64_t at, uint8_t* bytes, size_t count, std::string* why) {
        std::lock_guard<std::mutex> guard(lock_);
        if (broken_) {
            *why =
                "cannot read back what was set aside in the temporary folder";
            return false;
        }
        return file_.readAt(at, bytes, count, why);
    }

private:
    std::mutex lock_;
    OutputFile file_;
    bool open_ = false;
    bool broken_ = false;
    uint64_t end_ = 0;
};

// What the threads share. Tasks are claimed in order while the bytes in
// flight (inputs being compressed, results waiting to be written) leave
// room for the next task's input; the writer frees room as it writes.
// Workers wait on `room`, the writer on `resultDone`.
struct Work {
    SpillFile spill;
    size_t writing = 0;    // the task the writer takes next
    uint64_t waiting = 0;  // bytes of finished results held in memory
    const std::vector<PayloadItem>* items;
    const std::vector<Task>* tasks;
    int level;
    std::vector<Result> results;
    size_t next = 0;
    uint64_t inFlight = 0;
    uint64_t window = 0;
    bool stop = false;
    std::mutex lock;
    std::condition_variable room;
    std::condition_variable resultDone;
};

void worker(Work& work) {
    Deflater deflater(work.level);
    std::unique_lock<std::mutex> guard(work.lock);
    while (true) {
        work.room.wait(guard, [&work] {
            return work.stop || work.next >= work.tasks->size() ||
                   work.inFlight == 0 ||
                   work.inFlight + (*work.tasks)[work.next].length <=
                       work.window;
        });
        if (work.stop || work.next >= work.tasks->size()) break;
        size_t index = work.next++;
        const Task& task = (*work.tasks)[index];
        work.inFlight += task.length;
        guard.unlock();
        Result result;
        const PayloadItem& item = (*work.items)[task.item];
        bool ok = task.kind == TaskKind::Whole
                      ? compressWhole(task, item, work.level, deflater, &result)
                      : compressBlock(task, item, deflater, &result);
        if (ok) {
            trim(&result);
        } else {
            result.bytes.release();
        }
        guard.lock();
        if (ok && index != work.writing &&
            work.waiting + result.held > WaitingInMemory) {
            guard.unlock();
            if (work.spill.put(result.bytes.data(), result.used,
                               &result.spillAt)) {
                result.spilled = true;
                result.bytes.release();
                result.held = 0;
            }
            guard.lock();
        }
        work.waiting += result.held;
        // A result smaller than its input gives room back at once.
        bool freed = result.held < task.length;
        work.inFlight = work.inFlight - task.length + result.held;
        result.done = true;
        work.results[index] = std::move(result);
        if (!ok) work.stop = true;
        work.resultDone.notify_one();
        if (freed || !ok) work.room.notify_all();
    }
}

}  // namespace

ParallelPacker::ParallelPacker(const std::vector<PayloadItem>& items, int level,
                               unsigned jobs)
    : items_(items), level_(level), jobs_(jobs) {}

ParallelPacker::~ParallelPacker() = default;

bool ParallelPacker::run(PackageSink& sink, uint64_t dataStart,
                         const std::string& label, const ToolOutput& toolOutput,
                         std::vector<PackageWriter::Record>* records,
                         uint64_t* dataSize) {
    records->assign(items_.size(), PackageWriter::Record());
    bytesIn_ = 0;
    std::vector<uint64_t> sizes(items_.size());
    std::vector<Task> tasks;
    uint64_t total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        std::error_code ec;
        uintmax_t size = knownSizes_ && (*knownSizes_)[i] != UnknownSize
                             ? uintmax_t((*knownSizes_)[i])
                             : std::filesystem::file_size(items_[i].source, ec);
        if (ec || size > Limit32) {
            faultFile_ = items_[i].label;
            fault_ = ec ? "cannot read: " + ec.message()
                        : std::string("file of 4 GiB or more");
            return false;
        }
        sizes[i] = size;
        total += size;
        if (size <= BlockSize) {
            tasks.push_back(
                {i, TaskKind::Whole, 0, uint32_t(size), true, true});
            continue;
        }
        TaskKind kind = items_[i].stored ? TaskKind::Copied : TaskKind::Block;
        for (uint64_t at = 0; at < size; at += BlockSize) {
            uint64_t left = size - at;
            uint32_t length = left < BlockSize ? uint32_t(left) : BlockSize;
            tasks.push_back(
                {i, kind, at, length, at == 0, at + length == size});
        }
    }

    Work work;
    work.items = &items_;
    work.tasks = &tasks;
    work.level = level_;
    work.results.resize(tasks.size());
    unsigned jobs = jobs_ ? jobs_ : std::thread::hardware_concurrency();
    if (jobs == 0) jobs = 1;
    if (jobs > tasks.size()) jobs = unsigned(tasks.size() ? tasks.size() : 1);
    // A thread costs more to start than a small file takes to compress:
    // small payloads get fewer threads, which gives the same package.
    uint64_t worthwhile = total / BytesPerThread + 1;
    if (jobs > worthwhile) jobs = unsigned(worthwhile);
    work.window = BytesInFlight;

    ProgressBar bar(toolOutput, label, total, items_.size());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < jobs; ++i)
        threads.emplace_back(worker, std::ref(work));

    GatheringSink out(sink);
    uint64_t cursor = dataStart;
    uint64_t entryStart = cursor;
    uint32_t adler = 1;
    uint64_t entriesDone = 0;
    bool ok = true;
    for (size_t t = 0; t < tasks.size() && ok; ++t) {
        const Task& task = tasks[t];
        const PayloadItem& item = items_[task.item];
        Result result;
        {
            std::unique_lock<std::mutex> guard(work.lock);
            work.writing = t;
            while (!work.results[t].done) {
                work.resultDone.wait_for(guard, std::chrono::milliseconds(100));
                if (!work.results[t].done) {
                    guard.unlock();
                    bar.update(bytesIn_, entriesDone);
                    guard.lock();
                }
            }
            result = std::move(work.results[t]);
            work.waiting -= result.held;
        }
        if (result.spilled &&
            (!result.bytes.allocate(result.used) ||
             !work.spill.get(result.spillAt, result.bytes.data(), result.used,
                             &result.fault)) &&
            result.fault.empty())
            result.fault = "out of memory";
        if (!result.fault.empty()) {
            faultFile_ = item.label;
            fault_ = result.fault;
            ok = false;
            break;
        }
        if (task.first) {
            entryStart = cursor;
            adler = 1;
            if (task.kind == TaskKind::Block) {
                uint8_t header[ZlibHeaderSize];
                zlibHeader(level_, header);
                ok = out.writeAt(cursor, header, ZlibHeaderSize, &fault_);
                cursor += ZlibHeaderSize;
            }
        }
        ok = ok &&
             out.writeAt(cursor, result.bytes.data(), result.used, &fault_);
        cursor += result.used;
        if (task.kind == TaskKind::Block)
            adler = uint32_t(adler32_combine(adler, result.adler, task.length));
        result.bytes.release();
        {
            std::lock_guard<std::mutex> guard(work.lock);
            work.inFlight -= result.held;
            work.room.notify_all();
        }
        bytesIn_ += task.length;
        if (!ok) {
            faultFile_ = "the output";
            break;
        }
        if (!task.last) continue;

        PackageWriter::Record& record = (*records)[task.item];
        uint64_t size = sizes[task.item];
        if (task.kind == TaskKind::Block) {
            uint8_t trailer[AdlerSize];
            putAdler(adler, trailer);
            ok = out.writeAt(cursor, trailer, AdlerSize, &fault_);
            cursor += AdlerSize;
            // Not smaller after all: the entry is stored as it is, written
            // over the compressed bytes (which took at least as much room).
            bool rewrite = ok && cursor - entryStart >= size;
            for (uint64_t at = 0; rewrite && ok && at < size; at += BlockSize) {
                uint64_t left = size - at;
                uint32_t length = left < BlockSize ? uint32_t(left) : BlockSize;
                ReadBuffer raw;
                ok = readFileRange(*item.root, item.relative, at, length, false,
                                   &raw, &fault_);
                if (!ok) faultFile_ = item.label;
                ok = ok &&
                     out.writeAt(entryStart + at, raw.data(), length, &fault_);
                if (at + length == size) cursor = entryStart + size;
            }
            if (!ok) break;
            result.compressed = cursor - entryStart < size;
        }
        if (cursor - entryStart > Limit32 || cursor > Limit32) {
            faultFile_ = item.label;
            fault_ = "the package would be 4 GiB or more";
            ok = false;
            break;
        }
        record.storedSize = uint32_t(cursor - entryStart);
        record.flags = result.compressed ? EntryCompressed : 0;
        record.unpackedSize = result.compressed ? uint32_t(size) : 0;
        ++entriesDone;
        bar.update(bytesIn_, entriesDone);
        if (entryWritten_) entryWritten_(task.item, record, size);
    }
    {
        std::lock_guard<std::mutex> guard(work.lock);
        work.stop = true;
        work.room.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    bar.finish();
    if (ok && !out.flush(&fault_)) ok = false;
    if (!ok && faultFile_.empty()) faultFile_ = "the output";
    *dataSize = cursor - dataStart;
    return ok;
}
