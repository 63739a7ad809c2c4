#pragma once

#include <cstddef>
#include <cstdlib>

// A growable, NUL-terminated 8-bit string that owns its buffer. A string that
// was never given a value is null, which differs from the empty string: the
// XML model tells `<a/>` (null text) from `<a></a>` (empty text) this way.
//
// Assigning or appending a null source leaves the string unchanged. Every
// source is read as a NUL-terminated string, so a NUL within the given count
// ends it. The buffer is reallocated to exactly the size needed whenever it
// is too small, never with spare room. Allocation failures leave the string
// as it was and are answered by false.
//
// A string may also borrow its text from storage that outlives it (a
// document's StringArena, a literal): it then has no buffer of its own, and
// its first change copies the text into one.
class TextString {
public:
    TextString() = default;
    explicit TextString(const char* source);
    TextString(const TextString& other);
    // Moving and destroying are inline: a parsed document moves and destroys
    // several strings per element.
    TextString(TextString&& other) noexcept
        : data_(other.data_),
          length_(other.length_),
          capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    TextString& operator=(TextString&& other) noexcept;
    // Copy assignment would hide the null rule of assign(); call it instead.
    TextString& operator=(const TextString&) = delete;
    ~TextString() {
        if (owned()) std::free(data_);
    }

    bool isNull() const { return data_ == nullptr; }
    // The text, or null when the string was never given a value.
    const char* c_str() const { return data_; }
    size_t length() const { return length_; }
    // Bytes allocated, terminator included; 0 while null or borrowed.
    size_t capacity() const { return capacity_; }
    // Whether the text lives in a buffer of this string's own.
    bool ownsBuffer() const { return owned(); }

    bool assign(const char* source);
    bool assign(const char* source, size_t maxCount);
    bool append(const char* source);
    bool append(const char* source, size_t maxCount);
    // Makes the string non-null and `length` bytes long, terminated, and
    // answers the bytes to fill in (null when out of memory). For writers
    // that know the final size up front.
    char* prepare(size_t length);
    // Back to null, freeing the buffer.
    void reset();
    // Refers to `length` bytes at `text` (NUL-terminated, not null) without
    // copying them; the storage must outlive this string or its next change.
    void borrow(const char* text, size_t length) {
        if (owned()) std::free(data_);
        data_ = const_cast<char*>(text);
        length_ = length;
        capacity_ = 0;
    }

    // Null-aware, ASCII-case-insensitive equality (textEqualsIgnoreCase).
    bool equalsIgnoreCase(const char* other) const;

private:
    bool ensureCapacity(size_t bytes);

    // A buffer of its own always has room for the terminator, so a capacity
    // of 0 means none (null or borrowed); one flag fewer keeps the string,
    // of which a document holds several per element, at three words.
    bool owned() const { return capacity_ != 0; }

    bool ownsPointer(const char* p) const {
        return owned() && data_ != nullptr && p >= data_ &&
               p < data_ + capacity_;
    }

    char* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

// Two strings are equal when both are null, or both are non-null and equal
// with the ASCII letters folded to one case. Null never equals non-null.
bool textEqualsIgnoreCase(const char* a, const char* b);

// ASCII-only case folding: the documents are 8-bit text in a Windows code
// page, and bytes above 127 are compared as they are.
inline unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
