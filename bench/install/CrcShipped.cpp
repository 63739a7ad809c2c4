// The setup's CRC as it ships: this program is built in the release tree
// (i686, the stub's size flags) and run under Wine, so it times the very
// code the setup runs at start-up, against zlib's crc32() linked the same
// way. Rounds after a warm-up one; in each round every side runs several
// turns over the same 32 MiB and keeps its fastest, so that all see the
// same load; the ratios (our throughput over zlib's) are per round and the
// median is printed with the lowest:
//
//   portable=R carryless=R portable_low=R carryless_low=R mb_s_zlib=N
//
// The two CRCs are different functions (zlib's is the reflected CRC-32):
// only speed is compared.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "package/Crc.h"

namespace {

constexpr size_t BufferSize = 32u << 20;
constexpr int Rounds = 7;
constexpr int Turns = 5;

double now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

template <class Run>
double fastest(Run run) {
    double best = 1e30;
    for (int turn = 0; turn < Turns; ++turn) {
        const double start = now();
        run();
        best = std::min(best, now() - start);
    }
    return best;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::vector<uint8_t> buffer(BufferSize);
    uint32_t state = 20261225;
    for (uint8_t& byte : buffer) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 24);
    }
    volatile uint32_t sink = 0;
    const bool carryless = crcCarrylessAvailable();
    std::vector<double> portable, folded;
    double zlibSeconds = 0;
    for (int round = 0; round <= Rounds; ++round) {
        const double zlib = fastest([&] {
            sink = uint32_t(crc32(0L, buffer.data(), uInt(buffer.size())));
        });
        const double ours = fastest([&] {
            uint32_t crc = CrcInitial;
            crcUpdatePortable(&crc, buffer.data(), buffer.size());
            sink = crc;
        });
        const double fast = carryless ? fastest([&] {
            uint32_t crc = CrcInitial;
            crcUpdateCarryless(&crc, buffer.data(), buffer.size());
            sink = crc;
        })
                                      : 0;
        if (round == 0) continue;  // the warm-up round
        zlibSeconds = zlib;
        portable.push_back(zlib / ours);
        folded.push_back(carryless ? zlib / fast : 0);
    }
    std::printf(
        "portable=%.2f carryless=%.2f portable_low=%.2f carryless_low=%.2f "
        "mb_s_zlib=%.0f\n",
        median(portable), median(folded),
        *std::min_element(portable.begin(), portable.end()),
        *std::min_element(folded.begin(), folded.end()),
        double(BufferSize) / zlibSeconds / 1e6);
    return 0;
}
