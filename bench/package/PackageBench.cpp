// The CRC against zlib's crc32() over the same 64 MiB buffer in the same run,
// and the package operations of start-up: the trailer search with its CRC
// pass, opening the directory, loading every entry.
//
// The CRC is timed in ten rounds; each round takes turns between zlib, the
// portable tables, carry-less multiplication and memcpy (nine turns each)
// and keeps each one's median, so that all see the same load of a shared
// machine; each turn is timed in the processor time of its thread. It prints
// every round's ratios and their lowest and median values (goals: portable >= 1
// in every round, carry-less >= 2). The two CRCs are different functions
// (zlib's is the reflected CRC-32): only speed is compared.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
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

const Bytes& crcBuffer() {
    static const Bytes buffer = testpkg::noiseBytes(CrcBufferSize, 1);
    return buffer;
}

constexpr int CrcRounds = 10;
constexpr int TurnsPerRound = 9;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Bytes per second of one call of `run` over the buffer, in the processor
// time of this thread: time the machine gives to other programs meanwhile
// (the build machines are shared) is not counted against either side.
template <class Run>
double throughputOf(Run run) {
    double start = threadSeconds();
    run();
    return double(CrcBufferSize) / (threadSeconds() - start);
}

struct CrcRound {
    double zlib, portable, carryless, memcpy;
};

CrcRound measureCrcRound(Bytes& copy) {
    const Bytes& buffer = crcBuffer();
    std::vector<double> zlib, portable, carryless, copying;
    volatile uint32_t sink = 0;
    const bool hasCarryless = crcCarrylessAvailable();
    for (int turn = 0; turn < TurnsPerRound; ++turn) {
        zlib.push_back(throughputOf([&] {
            sink = uint32_t(crc32(0L, buffer.data(), uInt(buffer.size())));
        }));
        portable.push_back(throughputOf([&] {
            uint32_t crc = CrcInitial;
            crcUpdatePortable(&crc, buffer.data(), buffer.size());
            sink = crc;
        }));
        if (hasCarryless) {
            carryless.push_back(throughputOf([&] {
                uint32_t crc = CrcInitial;
                crcUpdateCarryless(&crc, buffer.data(), buffer.size());
                sink = crc;
            }));
        }
        copying.push_back(throughputOf([&] {
            std::memcpy(copy.data(), buffer.data(), buffer.size());
            sink = copy[buffer.size() / 2];
        }));
    }
    (void)sink;
    return CrcRound{median(zlib), median(portable),
                    hasCarryless ? median(carryless) : 0.0, median(copying)};
}

void reportCrcRounds() {
    Bytes copy(CrcBufferSize, 0);
    std::vector<double> portableRatios, carrylessRatios, bandwidthShares;
    std::printf(
        "crc over the same 64 MiB, %d rounds of %d turns each "
        "(MB/s, medians per round)\n",
        CrcRounds, TurnsPerRound);
    for (int round = 0; round < CrcRounds; ++round) {
        CrcRound r = measureCrcRound(copy);
        portableRatios.push_back(r.portable / r.zlib);
        std::printf("  round %2d: zlib %6.0f  portable %6.0f (%.2fx)",
                    round + 1, r.zlib / 1e6, r.portable / 1e6,
                    r.portable / r.zlib);
        if (r.carryless > 0) {
            carrylessRatios.push_back(r.carryless / r.zlib);
            bandwidthShares.push_back(r.carryless / r.memcpy);
            std::printf("  carry-less %6.0f (%.2fx)", r.carryless / 1e6,
                        r.carryless / r.zlib);
        }
        std::printf("  memcpy %6.0f\n", r.memcpy / 1e6);
    }
    auto lowest = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    std::printf(
        "crc ratio portable/zlib crc32: lowest %.2f, median %.2f over %d "
        "rounds (goal >= 1 in every round)\n",
        lowest(portableRatios), median(portableRatios), CrcRounds);
    if (carrylessRatios.empty()) {
        std::printf("crc carry-less: not available on this processor\n");
    } else {
        std::printf(
            "crc ratio carry-less/zlib crc32: lowest %.2f, median %.2f "
            "(goal >= 2); carry-less/memcpy %.2f\n",
            lowest(carrylessRatios), median(carrylessRatios),
            median(bandwidthShares));
    }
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

BENCHMARK(BM_LocatePackage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportCrcRounds();
    return 0;
}
