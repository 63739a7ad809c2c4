/*
 * Keeps a string's text, length and allocated size in step. Writers first get room from
 * ensureCapacity, which also turns borrowed text into an owned copy, and only then write bytes,
 * length and terminator, so a failed allocation changes nothing. Sources inside the string's own
 * buffer take separate paths, since growing could free them.
 */
#include "core/TextString.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads no further than the first NUL or `maxCount` bytes: "abc" gives 2 with a limit of 2, and 3
// with a limit of 10.
size_t boundedLength(const char* source, size_t maxCount) {
    const void* nul = std::memchr(source, 0, maxCount);
    return nul ? size_t(static_cast<const char*>(nul) - source) : maxCount;
}

}  // namespace

TextString::TextString(const char* source) {
    assign(source);
}

// The copy gets its own buffer even when `other` only borrows its text.
TextString::TextString(const TextString& other) {
    if (!other.isNull()) assign(other.data_, other.length_);
}

TextString& TextString::operator=(TextString&& other) noexcept {
    // Moving a string onto itself would otherwise free its text and leave it null.
    if (this != &other) {
        reset();
        data_ = other.data_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

// Makes room for `bytes` (terminator included) in a buffer of this string's
// own, keeping the text; a borrowed text is copied into the new buffer.
bool TextString::ensureCapacity(size_t bytes) {
    if (owned() && bytes <= capacity_) return true;
    if (owned()) {
        // A failed realloc leaves the old block valid, so data_ is replaced only after success.
        char* grown = static_cast<char*>(std::realloc(data_, bytes));
        if (grown == nullptr) return false;
        data_ = grown;
        capacity_ = bytes;
        return true;
    }
    char* own = static_cast<char*>(std::malloc(bytes));
    if (own == nullptr) return false;
    if (data_ != nullptr) {
        // assign() may ask for less than the borrowed text holds: with "hello" and 3 bytes, only 3
        // of its 6 are copied, and the caller then overwrites and terminates them.
        size_t keep = length_ + 1 < bytes ? length_ + 1 : bytes;
        std::memcpy(own, data_, keep);
    }
    data_ = own;
    capacity_ = bytes;
    return true;
}

bool TextString::assign(const char* source) {
    if (source == nullptr) return true;
    return assign(source, std::strlen(source));
}

bool TextString::assign(const char* source, size_t maxCount) {
    if (source == nullptr) return true;
    size_t n = boundedLength(source, maxCount);
    // The source may lie inside this string's own buffer.
    if (ownsPointer(source)) {
        // The ranges may overlap, hence memmove. No growth is needed, as the tail ends at the
        // buffer's own terminator: from offset 2, "abcdef" becomes "cdef".
        std::memmove(data_, source, n);
    } else {
        if (!ensureCapacity(n + 1)) return false;
        std::memcpy(data_, source, n);
    }
    length_ = n;
    data_[n] = 0;
    return true;
}

bool TextString::append(const char* source) {
    if (source == nullptr) return true;
    return append(source, std::strlen(source));
}

bool TextString::append(const char* source, size_t maxCount) {
    if (source == nullptr) return true;
    size_t n = boundedLength(source, maxCount);
    if (ownsPointer(source)) {
        // Appending part of itself: the buffer may move.
        TextString copy;
        if (!copy.assign(source, n)) return false;
        // The copy lies outside this buffer, so the call recurses only once.
        return append(copy.data_, n);
    }
    if (!ensureCapacity(length_ + n + 1)) return false;
    std::memcpy(data_ + length_, source, n);
    length_ += n;
    data_[length_] = 0;
    return true;
}

// The bytes before the terminator may be old text or uninitialised, so the caller must fill them
// all.
char* TextString::prepare(size_t length) {
    if (!ensureCapacity(length + 1)) return nullptr;
    length_ = length;
    data_[length] = 0;
    return data_;
}

void TextString::reset() {
    if (owned()) std::free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
}

bool TextString::equalsIgnoreCase(const char* other) const {
    return textEqualsIgnoreCase(data_, other);
}

bool textEqualsIgnoreCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    // A shorter string's NUL differs from the other's byte there, so the loop stops before reading
    // past either end.
    while (asciiLower(*p) == asciiLower(*q)) {
        if (*p == 0) return true;
        ++p;
        ++q;
    }
    return false;
}
