#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/PackageWriter.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/PayloadScanner.h"
#include "tools/pack/ToolMessages.h"

// Reads and compresses the payload on several threads and streams the
// entries' data, in package order, into a sink. Memory stays bounded: the
// payload is cut into tasks of at most one block, and the bytes held for
// tasks not yet written (inputs being compressed, results waiting for
// their turn) have one bound whatever the payload and the thread count. An
// entry larger than a block is compressed as independent blocks, each primed
// with the 32 KiB before it, joined into one zlib stream (sync-flushed blocks,
// the Adler-32 combined), which any inflate reads in one call. Results are
// written in package order, so the package does not depend on the thread count
// or timing; a failure reports the first failing item in package order.
class ParallelPacker {
public:
    // Bytes of payload in one task. The largest single task is the end of
    // the build that no thread count shortens: at level 9 a block of 1 MiB
    // of a program takes about 100 ms, which was the whole build of a
    // payload of a few MB. At 128 KiB the 32 KiB each block is primed with
    // keeps the package within a hundredth of a per cent of one stream's
    // size, and the priming costs no measurable time.
    static constexpr uint32_t BlockSize = 128u << 10;

    // `jobs` 0 means one thread per core.
    ParallelPacker(const std::vector<PayloadItem>& items, int level,
                   unsigned jobs);
    virtual ~ParallelPacker();

    // Called in package order once an entry is written: the item's index,
    // its record (sizes and the compressed flag) and its size on disk.
    using EntryWritten = std::function<void(
        size_t item, const PackageWriter::Record& record, uint64_t size)>;
    void onEntryWritten(EntryWritten callback) {
        entryWritten_ = std::move(callback);
    }

    // Each item's size as looked up already (UnknownSize: look it up);
    // the vector must outlive run().
    static constexpr int64_t UnknownSize = -1;
    void knownSizes(const std::vector<int64_t>* sizes) { knownSizes_ = sizes; }

    // Writes the data of every item from `dataStart` on, without gaps, and
    // fills one record per item with its sizes and the compressed flag.
    // `label` names the work on the progress line, which `toolOutput` shows
    // or not.
    bool run(PackageSink& sink, uint64_t dataStart, const std::string& label,
             const ToolOutput& toolOutput,
             std::vector<PackageWriter::Record>* records, uint64_t* dataSize);

    uint64_t bytesIn() const { return bytesIn_; }
    const std::string& faultFile() const { return faultFile_; }
    const std::string& fault() const { return fault_; }

private:
    const std::vector<PayloadItem>& items_;
    int level_;
    unsigned jobs_;
    EntryWritten entryWritten_;
    const std::vector<int64_t>* knownSizes_ = nullptr;
    uint64_t bytesIn_ = 0;
    std::string faultFile_;
    std::string fault_;
};
