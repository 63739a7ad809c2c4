#pragma once

#include <cstddef>
#include <cstring>

// Bump storage for many small NUL-terminated strings that die together: the
// names, values and texts of one parsed document. A TextString can borrow a
// string from it (TextString::borrow) instead of allocating its own buffer;
// the arena must then outlive that string. Blocks are freed only all at once
// (clear, destruction) or back to a mark (rewind).
class StringArena {
public:
    StringArena() = default;
    StringArena(const StringArena&) = delete;
    StringArena& operator=(const StringArena&) = delete;
    ~StringArena();

    // A NUL-terminated copy of `length` bytes; null when out of memory.
    // Inline while the current block has room: a document copies a few
    // small strings per element.
    char* copy(const char* bytes, size_t length) {
        size_t needed = length + 1;
        if (head_ == nullptr || head_->size - head_->used < needed) {
            if (!addBlock(needed)) return nullptr;
        }
        char* to = head_->bytes() + head_->used;
        if (length != 0) std::memcpy(to, bytes, length);
        to[length] = 0;
        head_->used += needed;
        return to;
    }

    struct Mark {
        void* block;
        size_t used;
    };
    Mark mark() const;
    // Frees everything copied after the mark was taken.
    void rewind(Mark mark);
    void clear();

private:
    struct Block {
        Block* previous;
        size_t size;
        size_t used;
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    bool addBlock(size_t needed);

    Block* head_ = nullptr;
};
