#include "core/RandomNumbers.h"

#include <windows.h>

RandomNumbers::~RandomNumbers() = default;

SystemRandomNumbers::SystemRandomNumbers() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    state_ = (uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) ^
             uint64_t(counter.QuadPart) ^
             uint64_t(GetCurrentProcessId()) << 40 ^ GetTickCount();
    // A state of zero would stay zero.
    if (state_ == 0) state_ = 0x9E3779B97F4A7C15ull;
}

uint32_t SystemRandomNumbers::next() {
    // xorshift64*: every bit of the result changes with the state.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}
