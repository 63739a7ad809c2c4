#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, no
// reflection, start 0xFFFFFFFF, no final XOR.
constexpr uint32_t CrcInitial = 0xFFFFFFFFu;

void crcUpdate(uint32_t* crc, const uint8_t* bytes, size_t count);
