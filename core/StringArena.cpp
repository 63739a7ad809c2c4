#include "core/StringArena.h"

#include <cstdlib>
#include <cstring>

struct StringArena::Block {
    Block* previous;
    size_t size;
    size_t used;
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr size_t kFirstBlock = 16 * 1024;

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

char* StringArena::copy(const char* bytes, size_t length) {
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
