#include "package/Crc.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define LYRENTA_CRC_CARRYLESS 1
#endif

namespace {

constexpr uint32_t CrcPolynomial = 0x04C11DB7u;
constexpr int SliceCount = 16;

// table[0][i] is the MSB-first CRC of byte i in the top byte of the register;
// table[k][i] is the same byte followed by k zero bytes. With them sixteen
// input bytes fold into the register in one step (slicing-by-16): each byte
// contributes the table for the number of bytes that still follow it.
struct CrcTables {
    uint32_t table[SliceCount][256];
};

// Computed when the program starts, not at compile time: as constants the
// sixteen tables would be 16 KiB of the setup's file, a twentieth of the
// release stub, for a loop that takes microseconds.
CrcTables makeTables() {
    CrcTables tables;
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

const CrcTables Tables = makeTables();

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

// a * b modulo the polynomial, both as MSB-first register values (bit i is
// the coefficient of x^i).
constexpr uint32_t multiplyModulo(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (int bit = 31; bit >= 0; --bit) {
        // Without branches: the bits are data, and mispredicted jumps on
        // them would cost more than the arithmetic.
        product = (product << 1) ^ (CrcPolynomial & (0u - (product >> 31)));
        product ^= a & (0u - ((b >> bit) & 1u));
    }
    return product;
}

// x^bits modulo the polynomial: what running `bits` zero bits through the
// register multiplies it by.
constexpr uint32_t zeroBitsFactor(uint64_t bits) {
    uint32_t factor = 1;  // x^0
    uint32_t square = 2;  // x^1
    for (; bits > 0; bits >>= 1) {
        if (bits & 1u) factor = multiplyModulo(factor, square);
        square = multiplyModulo(square, square);
    }
    return factor;
}

// Long inputs run as three lanes over neighbouring stretches of one stripe,
// interleaved in one loop, which keeps three times as many table lookups in
// flight. The CRC is linear: a lane's register, carried across the next
// lane's length (one multiplication by a constant), combines with the next
// lane's register (started from zero) by XOR.
//
// The lanes lie a little more than 64 KiB apart, not a power of two: streams
// a power of two apart (the halves of a large buffer) fall into the same
// cache sets. A stripe of three lanes stays within the second-level cache.
constexpr size_t LaneBytes = 65536 + 64;
constexpr size_t StripeBytes = 3 * LaneBytes;
constexpr uint32_t LaneFactor = zeroBitsFactor(8 * uint64_t(LaneBytes));

}  // namespace

void crcUpdatePortable(uint32_t* crc, const uint8_t* bytes, size_t count) {
    uint32_t first = *crc;
    for (; count >= StripeBytes; count -= StripeBytes, bytes += StripeBytes) {
        const uint8_t* second = bytes + LaneBytes;
        const uint8_t* third = second + LaneBytes;
        uint32_t middle = 0, last = 0;
        for (size_t at = 0; at < LaneBytes; at += SliceCount) {
            first = foldBlock(first, bytes + at);
            middle = foldBlock(middle, second + at);
            last = foldBlock(last, third + at);
        }
        first = multiplyModulo(first, LaneFactor) ^ middle;
        first = multiplyModulo(first, LaneFactor) ^ last;
    }
    *crc = foldTail(first, bytes, count);
}

#ifdef LYRENTA_CRC_CARRYLESS

namespace {

// Folding with carry-less multiplication. The input is read as 128-bit
// chunks, most significant byte first. A chunk A = A_hi * x^64 + A_lo that
// lies D bits before a later chunk is congruent, modulo the polynomial, to
//     A_hi * (x^(D+64) mod P) + A_lo * (x^D mod P)
// placed on that later chunk: two 64 x 32-bit products of under 96 bits,
// XORed into it. Four chunks fold at once, 512 bits ahead; at the end they
// fold into one, which the tables finish.
struct FoldConstants {
    uint64_t low;   // x^D mod P, multiplies A_lo
    uint64_t high;  // x^(D+64) mod P, multiplies A_hi
};

constexpr FoldConstants foldBy(uint64_t bits) {
    return FoldConstants{zeroBitsFactor(bits), zeroBitsFactor(bits + 64)};
}

constexpr FoldConstants Fold512 = foldBy(512);
constexpr FoldConstants Fold384 = foldBy(384);
constexpr FoldConstants Fold256 = foldBy(256);
constexpr FoldConstants Fold128 = foldBy(128);

constexpr size_t CarrylessMinimum = 128;

bool detectCarryless() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSSE3) != 0;
}

}  // namespace

#if defined(__i386__)
// A 32-bit Windows thread's stack is only 4-byte aligned, and the vector
// registers spill to it.
#define LYRENTA_CARRYLESS_TARGET \
    __attribute__((target("pclmul,ssse3"), force_align_arg_pointer))
#else
#define LYRENTA_CARRYLESS_TARGET __attribute__((target("pclmul,ssse3")))
#endif

namespace {

LYRENTA_CARRYLESS_TARGET inline __m128i constants(FoldConstants k) {
    return _mm_set_epi64x(static_cast<long long>(k.high),
                          static_cast<long long>(k.low));
}

// Sixteen input bytes, byte 0 the most significant of the chunk.
LYRENTA_CARRYLESS_TARGET inline __m128i load(const uint8_t* p,
                                             __m128i reverse) {
    return _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

LYRENTA_CARRYLESS_TARGET inline __m128i fold(__m128i chunk, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(chunk, k, 0x11),
                         _mm_clmulepi64_si128(chunk, k, 0x00));
}

}  // namespace

LYRENTA_CARRYLESS_TARGET void crcUpdateCarryless(uint32_t* crc,
                                                 const uint8_t* bytes,
                                                 size_t count) {
    if (count < CarrylessMinimum) {
        crcUpdatePortable(crc, bytes, count);
        return;
    }
    const __m128i reverse =
        _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The register so far stands for its own bits XORed into the first 32
    // bits of the input.
    __m128i x0 =
        _mm_xor_si128(load(bytes, reverse), _mm_set_epi32(int(*crc), 0, 0, 0));
    __m128i x1 = load(bytes + 16, reverse);
    __m128i x2 = load(bytes + 32, reverse);
    __m128i x3 = load(bytes + 48, reverse);
    bytes += 64;
    count -= 64;
    const __m128i k512 = constants(Fold512);
    for (; count >= 64; count -= 64, bytes += 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(bytes, reverse));
        x1 = _mm_xor_si128(fold(x1, k512), load(bytes + 16, reverse));
        x2 = _mm_xor_si128(fold(x2, k512), load(bytes + 32, reverse));
        x3 = _mm_xor_si128(fold(x3, k512), load(bytes + 48, reverse));
    }
    __m128i x = _mm_xor_si128(_mm_xor_si128(fold(x0, constants(Fold384)),
                                            fold(x1, constants(Fold256))),
                              _mm_xor_si128(fold(x2, constants(Fold128)), x3));
    const __m128i k128 = constants(Fold128);
    for (; count >= 16; count -= 16, bytes += 16)
        x = _mm_xor_si128(fold(x, k128), load(bytes, reverse));
    // What is left is one chunk congruent to everything read: its CRC from a
    // zero register is the register after it.
    uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last),
                     _mm_shuffle_epi8(x, reverse));
    *crc = foldTail(foldTail(0, last, sizeof last), bytes, count);
}

bool crcCarrylessAvailable() {
    static const bool available = detectCarryless();
    return available;
}

#else

bool crcCarrylessAvailable() {
    return false;
}

void crcUpdateCarryless(uint32_t* crc, const uint8_t* bytes, size_t count) {
    crcUpdatePortable(crc, bytes, count);
}

#endif

void crcUpdate(uint32_t* crc, const uint8_t* bytes, size_t count) {
    if (crcCarrylessAvailable()) {
        crcUpdateCarryless(crc, bytes, count);
    } else {
        crcUpdatePortable(crc, bytes, count);
    }
}
