#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, no
// reflection, start 0xFFFFFFFF, no final XOR.
constexpr uint32_t CrcInitial = 0xFFFFFFFFu;

// Carries *crc over `count` bytes. Uses carry-less multiplication where the
// processor has it (asked once, by CPUID) and the portable tables elsewhere;
// both give the same value.
void crcUpdate(uint32_t* crc, const uint8_t* bytes, size_t count);

// The two ways, callable on their own so that tests can check each and the
// benchmark can time each.
void crcUpdatePortable(uint32_t* crc, const uint8_t* bytes, size_t count);
// Whether this processor can run crcUpdateCarryless: false on processors
// without PCLMULQDQ and SSSE3, and in builds for other architectures.
bool crcCarrylessAvailable();
// Only to be called where crcCarrylessAvailable() answers true.
void crcUpdateCarryless(uint32_t* crc, const uint8_t* bytes, size_t count);
