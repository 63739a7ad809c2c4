#include "package/Crc.h"

namespace {

constexpr uint32_t CrcPolynomial = 0x04C11DB7u;
constexpr int SliceCount = 16;
// Below this many bytes per lane the two-lane split is not worth its
// combining step.
constexpr size_t MinLaneBytes = 4096;

// table[0][i] is the MSB-first CRC of byte i in the top byte of the register;
// table[k][i] is the same byte followed by k zero bytes. With them sixteen
// input bytes fold into the register in one step (slicing-by-16): each byte
// contributes the table for the number of bytes that still follow it.
struct CrcTables {
    uint32_t table[SliceCount][256];
};

constexpr CrcTables makeTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ CrcPolynomial : crc << 1;
        tables.table[0][i] = crc;
    }
    for (int k = 1; k < SliceCount; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t previous = tables.table[k - 1][i];
            tables.table[k][i] =
                (previous << 8) ^ tables.table[0][previous >> 24];
        }
    }
    return tables;
}

constexpr CrcTables Tables = makeTables();

// The register is most significant bit first, so input words are big-endian.
inline uint32_t loadBigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
           uint32_t(p[3]);
}

inline uint32_t foldWord(uint32_t word, int slice) {
    const auto& t = Tables.table;
    return (t[slice + 3][word >> 24] ^ t[slice + 2][(word >> 16) & 0xFF]) ^
           (t[slice + 1][(word >> 8) & 0xFF] ^ t[slice][word & 0xFF]);
}

// Sixteen bytes at once. Only the first word depends on the register, so the
// other twelve lookups are folded first and the chain from one step to the
// next stays short.
inline uint32_t foldBlock(uint32_t crc, const uint8_t* p) {
    uint32_t rest = (foldWord(loadBigEndian(p + 4), 8) ^
                     foldWord(loadBigEndian(p + 8), 4)) ^
                    foldWord(loadBigEndian(p + 12), 0);
    return foldWord(crc ^ loadBigEndian(p), 12) ^ rest;
}

uint32_t foldTail(uint32_t crc, const uint8_t* p, size_t count) {
    for (; count >= SliceCount; count -= SliceCount, p += SliceCount)
        crc = foldBlock(crc, p);
    for (; count > 0; --count)
        crc = (crc << 8) ^ Tables.table[0][(crc >> 24) ^ *p++];
    return crc;
}

// a * b modulo the polynomial, both as MSB-first register values.
uint32_t multiplyModulo(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (int bit = 31; bit >= 0; --bit) {
        product = (product & 0x80000000u) ? (product << 1) ^ CrcPolynomial
                                          : product << 1;
        if ((b >> bit) & 1u) product ^= a;
    }
    return product;
}

// x^(8 * count) modulo the polynomial: what running `count` zero bytes
// through the register multiplies it by.
uint32_t zeroBytesFactor(size_t count) {
    uint32_t factor = 1;      // x^0
    uint32_t square = 0x100;  // x^8, one zero byte
    for (; count > 0; count >>= 1) {
        if (count & 1u) factor = multiplyModulo(factor, square);
        square = multiplyModulo(square, square);
    }
    return factor;
}

}  // namespace

// Long inputs run as two independent halves interleaved in one loop, which
// keeps twice as many table lookups in flight. The CRC is linear, so the
// first half's register, carried across the second half's length, combines
// with the second half's register (started from zero) by XOR.
void crcUpdate(uint32_t* crc, const uint8_t* bytes, size_t count) {
    uint32_t first = *crc;
    size_t lane = count / (2 * SliceCount) * SliceCount;
    if (lane >= MinLaneBytes) {
        const uint8_t* second = bytes + lane;
        uint32_t other = 0;
        for (size_t at = 0; at < lane; at += SliceCount) {
            first = foldBlock(first, bytes + at);
            other = foldBlock(other, second + at);
        }
        first = multiplyModulo(first, zeroBytesFactor(lane)) ^ other;
        bytes += 2 * lane;
        count -= 2 * lane;
    }
    *crc = foldTail(first, bytes, count);
}
