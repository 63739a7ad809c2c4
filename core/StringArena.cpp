#include "core/StringArena.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for the strings of a whole translation catalogue (about 40 KB of its
// 60 KB) in one block. With a 16 KiB first block a catalogue took three
// doubling blocks; in a loop that loads one catalogue after another, the
// heap that freeing them left on top was given back to the system and
// faulted in again by the next load (13 page faults per load, about a fifth
// of its time, with glibc).
constexpr size_t kFirstBlock = 64 * 1024;

}  // namespace

StringArena::~StringArena() {
    clear();
}

bool StringArena::addBlock(size_t needed) {
    size_t size = head_ != nullptr ? head_->size * 2 : kFirstBlock;
    if (size < needed) size = needed;
    Block* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) return false;
    block->previous = head_;
    block->size = size;
    block->used = 0;
    head_ = block;
    return true;
}

StringArena::Mark StringArena::mark() const {
    return Mark{head_, head_ != nullptr ? head_->used : 0};
}

void StringArena::rewind(Mark mark) {
    while (head_ != nullptr && head_ != mark.block) {
        Block* previous = head_->previous;
        std::free(head_);
        head_ = previous;
    }
    if (head_ != nullptr) head_->used = mark.used;
}

void StringArena::clear() {
    rewind(Mark{nullptr, 0});
}
