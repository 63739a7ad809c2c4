// The CRC against zlib's crc32() over the same 64 MiB buffer in the same run,
// and the package operations of start-up: the trailer search with its CRC
// pass, opening the directory, loading every entry. Prints the ratio
// crcUpdate throughput / zlib crc32 throughput (goal: at least 1).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/ByteStream.h"
#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

namespace {

constexpr size_t CrcBufferSize = 64u << 20;
constexpr int Repetitions = 5;

const Bytes& crcBuffer() {
    static const Bytes buffer = testpkg::noiseBytes(CrcBufferSize, 1);
    return buffer;
}

void BM_CrcUpdate(benchmark::State& state) {
    const Bytes& buffer = crcBuffer();
    for (auto _ : state) {
        uint32_t crc = CrcInitial;
        crcUpdate(&crc, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(buffer.size()));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const Bytes& buffer = crcBuffer();
    for (auto _ : state) {
        uLong crc = crc32(0L, buffer.data(), uInt(buffer.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(buffer.size()));
}

// A package shaped like the shipped one: 273 entries, about 2.5 MB, most of
// them compressed text, some stored binaries.
struct ShippedLike {
    Bytes package;
    Bytes setup;
    uint64_t unpackedBytes = 0;
    ShippedLike() {
        std::vector<testpkg::Entry> entries;
        entries.push_back(
            testpkg::stored("/date", "Mon Mar 22 11:05:17 2004\n"));
        for (uint32_t i = 1; i < 273; ++i) {
            std::string name = "/files/payload/file" + std::to_string(i);
            size_t size = 4000 + (i * 7919) % 40000;
            if (i % 4 == 0) {
                entries.push_back(
                    testpkg::stored(name, testpkg::noiseBytes(size, i)));
            } else {
                entries.push_back(
                    testpkg::compressed(name, testpkg::textBytes(size, i)));
            }
            unpackedBytes += size;
        }
        package = testpkg::buildV2(entries);
        setup = testpkg::makeSetup(testpkg::noiseBytes(0x31000, 5), package);
    }
};

const ShippedLike& shipped() {
    static const ShippedLike value;
    return value;
}

void BM_LocatePackage(benchmark::State& state) {
    const Bytes& setup = shipped().setup;
    for (auto _ : state) {
        const uint8_t* package = nullptr;
        uint32_t length = 0;
        int code = locatePackageIn(setup.data(), uint32_t(setup.size()),
                                   &package, &length);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(shipped().package.size()));
}

void BM_OpenArchive(benchmark::State& state) {
    Bytes package = shipped().package;
    ByteStream stream;
    stream.attachMemory(package.data(), uint32_t(package.size()), nullptr);
    for (auto _ : state) {
        std::unique_ptr<PackageArchive> archive(
            PackageArchive::openArchive(stream));
        benchmark::DoNotOptimize(archive.get());
    }
}

void BM_LoadEveryEntry(benchmark::State& state) {
    Bytes package = shipped().package;
    ByteStream stream;
    stream.attachMemory(package.data(), uint32_t(package.size()), nullptr);
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    if (!archive) {
        state.SkipWithError("the package does not open");
        return;
    }
    const uint32_t count = archive->directory()->entryCount;
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t size = 0;
            EntryData data(archive->loadEntryAt(i, &size));
            benchmark::DoNotOptimize(data.get());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(shipped().unpackedBytes));
}

BENCHMARK(BM_CrcUpdate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZlibCrc32)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LocatePackage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadEveryEntry)->Unit(benchmark::kMillisecond);

// Keeps the median throughput of each benchmark for the ratio.
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate &&
                          run.aggregate_name == "median";
            auto rate = run.counters.find("bytes_per_second");
            if ((median || run.run_type == Run::RT_Iteration) &&
                rate != run.counters.end())
                throughput_[run.run_name.function_name] = rate->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double throughput(const std::string& name) const {
        auto found = throughput_.find(name);
        return found == throughput_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> throughput_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.throughput("BM_CrcUpdate");
    double zlib = reporter.throughput("BM_ZlibCrc32");
    if (ours > 0 && zlib > 0) {
        std::printf(
            "crc ratio crcUpdate/zlib crc32 over the same 64 MiB: %.2f "
            "(%.0f MB/s against %.0f MB/s; goal >= 1)\n",
            ours / zlib, ours / 1e6, zlib / 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
