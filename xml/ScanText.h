#pragma once

// Internal to the XML subsystem: the character sources the one scanner runs
// over (8-bit bytes, 16-bit little- or big-endian units), the byte buffer it
// collects text in, and the reference decoder shared by both widths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/EntityReference.h"
#include "xml/StringPairList.h"

namespace xmlscan {

constexpr size_t kNone = ~size_t(0);

inline bool isWhitespace(uint32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Characters that end a fast run of ordinary characters in each state.
enum : uint8_t {
    kStopsText = 1,     // < & LF
    kStopsTag = 2,      // " = > / and whitespace
    kStopsQuoted = 4,   // " = LF
    kStopsCdata = 8,    // & ] LF
    kStopsComment = 16  // - LF
};
extern const uint8_t kCharClass[256];

inline bool stops(uint32_t c, uint8_t what) {
    return c < 256 && (kCharClass[c] & what) != 0;
}

// Where SSE2 is part of the architecture (x86-64), ordinary bytes are
// skipped sixteen at a time: the first position at or after `from` whose
// byte may end a run of class `what`, or the last position from which
// sixteen bytes no longer fit. It may stop early (in a tag, at any byte up to
// the space), never late: the caller checks the byte it stops at.
inline size_t skipOrdinaryBytes(const uint8_t* p, size_t from, size_t end,
                                uint8_t what) {
#if defined(__SSE2__)
    auto any = [](__m128i bytes, char a, char b, char c) {
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)),
                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b))),
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    };
    const __m128i space = _mm_set1_epi8(' ');
    for (; from + 16 <= end; from += 16) {
        __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        __m128i hits;
        switch (what) {
        case kStopsText: hits = any(bytes, '<', '&', '\n'); break;
        case kStopsQuoted: hits = any(bytes, '"', '=', '\n'); break;
        case kStopsCdata: hits = any(bytes, '&', ']', '\n'); break;
        case kStopsComment: hits = any(bytes, '-', '-', '\n'); break;
        default:  // kStopsTag: " = > / and every byte up to the space
            hits = _mm_or_si128(
                any(bytes, '"', '=', '>'),
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                    _mm_cmpeq_epi8(_mm_min_epu8(bytes, space), bytes)));
            break;
        }
        int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return from + size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    (void)p;
    (void)end;
    (void)what;
    return from;
}

inline uint32_t lowerUnit(uint32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// A growable byte buffer that remembers whether anything was appended, even
// nothing: appending an empty piece still turns a null text into an empty
// one. Kept and reused across elements, so steady-state parsing allocates
// only the texts it stores. Most texts are one piece of the content: such a
// piece is only referred to (appendView) until a second one comes.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept
        : data_(other.data_),
          length_(other.length_),
          capacity_(other.capacity_),
          touched_(other.touched_),
          view_(other.view_) {
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
        other.view_ = nullptr;
    }
    ~ByteBuffer() { std::free(data_); }

    void reset() {
        length_ = 0;
        touched_ = false;
        view_ = nullptr;
    }
    bool touched() const { return touched_; }
    size_t length() const { return length_; }
    // The bytes, not terminated; never null.
    const char* data() const {
        if (view_ != nullptr) return view_;
        return data_ != nullptr ? data_ : "";
    }
    // The bytes NUL-terminated; null only when out of memory.
    const char* c_str() {
        if (!materialize()) return nullptr;
        if (data_ == nullptr) return "";
        data_[length_] = 0;
        return data_;
    }
    // Appends bytes that stay where they are until the buffer is reset.
    bool appendView(const char* bytes, size_t count) {
        if (touched_) return append(bytes, count);
        touched_ = true;
        view_ = bytes;
        length_ = count;
        return true;
    }
    // Room for `extra` more bytes (plus a terminator); null when out of
    // memory. The caller writes them and calls commit.
    char* reserve(size_t extra) {
        if (!materialize()) return nullptr;
        touched_ = true;
        size_t needed = length_ + extra + 1;
        if (needed > capacity_) {
            size_t grown = capacity_ * 2 > needed ? capacity_ * 2 : needed;
            if (grown < 64) grown = 64;
            char* data = static_cast<char*>(std::realloc(data_, grown));
            if (data == nullptr) return nullptr;
            data_ = data;
            capacity_ = grown;
        }
        return data_ + length_;
    }
    void commit(size_t count) { length_ += count; }
    bool append(const char* bytes, size_t count) {
        char* to = reserve(count);
        if (to == nullptr) return false;
        std::memcpy(to, bytes, count);
        length_ += count;
        return true;
    }

private:
    // Copies a piece referred to into the buffer itself.
    bool materialize() {
        if (view_ == nullptr) return true;
        const char* view = view_;
        size_t count = length_;
        view_ = nullptr;
        length_ = 0;
        return append(view, count);
    }

    char* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
    bool touched_ = false;
    const char* view_ = nullptr;
};

// Stored text is 8-bit. A unit of 1..255 becomes the byte of that value; a
// character above 255 becomes its Windows-1252 byte where it has one (the
// code page the documents are written in), else '?'. A surrogate pair is one
// character.
uint8_t narrowUnit(uint32_t unit);

// 8-bit content.
class Source8 {
public:
    static constexpr bool kNarrow = true;
    // Most contents hold no NUL at all: one look over the whole content then
    // spares a search of every piece.
    Source8(const uint8_t* bytes, size_t length)
        : p_(bytes),
          n_(length),
          hasNul_(length != 0 && std::memchr(bytes, 0, length) != nullptr) {}
    size_t size() const { return n_; }
    uint32_t at(size_t i) const { return p_[i]; }
    const uint8_t* bytes() const { return p_; }
    // The piece [from, to) as stored text: it ends at a NUL byte.
    size_t pieceLength(size_t from, size_t to) const {
        if (!hasNul_) return to - from;
        const void* nul = std::memchr(p_ + from, 0, to - from);
        return nul ? size_t(static_cast<const uint8_t*>(nul) - (p_ + from))
                   : to - from;
    }
    bool appendPiece(ByteBuffer& out, size_t from, size_t to) const {
        return out.appendView(reinterpret_cast<const char*>(p_ + from),
                              pieceLength(from, to));
    }

private:
    const uint8_t* p_;
    size_t n_;
    bool hasNul_;
};

// 16-bit content read unit by unit from bytes, so that content at any
// address (an entry inside the mapped package) is read without alignment
// assumptions. An odd last byte is not part of any unit. The byte order is
// a value, not a type: both orders share one scanner (one copy of it in the
// setup instead of two), and reading a unit costs the same either way.
class Source16 {
public:
    static constexpr bool kNarrow = false;
    Source16(const uint8_t* bytes, size_t lengthInBytes, bool bigEndian)
        : p_(bytes),
          n_(lengthInBytes / 2),
          high_(bigEndian ? 0 : 1),
          low_(bigEndian ? 1 : 0) {}
    size_t size() const { return n_; }
    uint32_t at(size_t i) const {
        return (uint32_t(p_[2 * i + high_]) << 8) | p_[2 * i + low_];
    }
    bool appendPiece(ByteBuffer& out, size_t from, size_t to) const {
        char* to8 = out.reserve(to - from);
        if (to8 == nullptr) return false;
        size_t written = 0;
        for (size_t i = from; i < to; ++i) {
            uint32_t unit = at(i);
            if (unit == 0) break;
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < to) {
                uint32_t low = at(i + 1);
                if (low >= 0xDC00 && low < 0xE000) ++i;
            }
            to8[written++] = char(unit < 256 ? unit : narrowUnit(unit));
        }
        out.commit(written);
        return true;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t high_;  // offset of a unit's high byte
    size_t low_;
};

// The built-in entity whose name (without the '&' and the ';') has these
// bytes, the first in its lowest byte (names are 2 to 6 ASCII characters, so
// the key tells every name apart): its one-byte value, or null.
const char* findBuiltinEntity(uint64_t nameKey);

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Index (0-7) of the lowest zero byte of `word`, or 8 when it has none. The
// lowest byte the test flags is always a true zero (a false one can only
// follow a true one).
inline size_t firstZeroByte(uint64_t word) {
    uint64_t zeros = (word - kOnes) & ~word & (kOnes << 7);
    return zeros == 0 ? 8 : size_t(__builtin_ctzll(zeros)) / 8;
}

inline int hexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// Numeric reference "&#hh;" (hexadecimal only), then the built-in table,
// then the declared entities. On success *position is the reference's ';'.
template <class Source>
bool decodeReferenceAt(const Source& src, size_t* position, size_t end,
                       const StringPairList& entities, ReferenceText* result) {
    const size_t amp = *position;
    if (amp >= end) return false;
    if (end - amp >= 4 && src.at(amp + 1) == '#') {
        uint32_t value = 0;
        size_t i = amp + 2;
        for (;; ++i) {
            if (i >= end) return false;
            uint32_t c = src.at(i);
            if (c == ';') break;
            int digit = hexDigit(c);
            if (digit < 0) return false;
            value = (value << 4) | uint32_t(digit);
        }
        if (value >= 256) return false;
        result->byte[0] = char(value);
        result->byte[1] = 0;
        result->text = result->byte;
        result->length = value == 0 ? 0 : 1;
        *position = i;
        return true;
    }
    // Built-in names have 2 to 6 ASCII characters: read up to the ';' that
    // must follow them.
    uint64_t key = 0;
    size_t length = 0;
    size_t i = amp + 1;
    if constexpr (Source::kNarrow && kLittleEndianHost) {
        if (end - i >= 8) {
            // Eight bytes at once, the first in the lowest byte; the ';' is
            // the first zero byte of word ^ ";;;;;;;;". A byte above 127 in
            // the name stays in the key, which then matches no built-in
            // name; a NUL would not (the key would read as a shorter name),
            // so a name with one is none.
            uint64_t word;
            std::memcpy(&word, src.bytes() + i, 8);
            const size_t semicolon = firstZeroByte(word ^ (kOnes * ';'));
            if (semicolon >= 2 && semicolon <= 6 &&
                firstZeroByte(word) > semicolon) {
                key = word & ((uint64_t(1) << (8 * semicolon)) - 1);
                length = semicolon;
                i += semicolon;
            } else {
                length = 0;  // no built-in name
            }
        } else {
            for (; i < end && length < 7; ++i) {
                uint32_t c = src.at(i);
                if (c == ';' || c == 0 || c >= 128) break;
                key |= uint64_t(c) << (8 * length++);
            }
        }
    } else {
        for (; i < end && length < 7; ++i) {
            uint32_t c = src.at(i);
            if (c == ';' || c == 0 || c >= 128) break;
            key |= uint64_t(c) << (8 * length++);
        }
    }
    if (length >= 2 && length <= 6 && i < end && src.at(i) == ';') {
        const char* value = findBuiltinEntity(key);
        if (value != nullptr) {
            result->text = value;
            result->length = 1;
            *position = i;
            return true;
        }
    }
    for (int e = 0; e < entities.count(); ++e) {
        const StringPair* pair = entities.pairAt(e);
        const uint8_t* name =
            reinterpret_cast<const uint8_t*>(pair->first.c_str());
        size_t length = pair->first.length();
        if (name == nullptr || end - (amp + 1) <= length) continue;
        size_t k = 0;
        while (k < length && src.at(amp + 1 + k) == name[k]) ++k;
        if (k == length && src.at(amp + 1 + length) == ';') {
            result->text = pair->second.c_str() ? pair->second.c_str() : "";
            result->length = pair->second.length();
            *position = amp + 1 + length;
            return true;
        }
    }
    return false;
}

}  // namespace xmlscan
