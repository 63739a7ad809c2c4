#pragma once

#include <cstddef>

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
    char* copy(const char* bytes, size_t length);

    struct Mark {
        void* block;
        size_t used;
    };
    Mark mark() const;
    // Frees everything copied after the mark was taken.
    void rewind(Mark mark);
    void clear();

private:
    struct Block;
    bool addBlock(size_t needed);

    Block* head_ = nullptr;
};
