/*
 * Reads, writes and seeks over either a native file handle or a caller's memory block, behind one
 * set of calls. A non-null block pointer selects memory mode; otherwise a valid handle selects
 * file mode, and with neither the stream is closed. Opening, attaching and copying all close the
 * stream first, so the two modes never mix. A file's content can also be kept as a
 * reference-counted buffer that copied streams share.
 */
#include "core/ByteStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/NativeFile.h"

// The buffer behind contentCopy: one allocation of a reference count, the
// length read, then the bytes. Every stream that points at it holds one
// reference.
struct ByteStream::SharedContent {
    // A plain, non-atomic count: streams that share a buffer must not change it from several
    // threads at once.
    uint32_t refCount;
    uint32_t length;
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

ByteStream::ByteStream() : handle_(nativefile::invalid()) {}

ByteStream::~ByteStream() {
    close();
}

bool ByteStream::hasHandle() const {
    return nativefile::isValid(handle_);
}

// Closes first, so a failed open leaves the stream closed. The path must not point into this
// stream's own fileName(), which close() clears.
bool ByteStream::openFile(const char* path, unsigned flags) {
    close();
    if (path == nullptr) return false;
    NativeFile file = nativefile::open(path, flags);
    if (!nativefile::isValid(file)) return false;
    fileName_ = path;
    handle_ = file;
    return true;
}

bool ByteStream::attachMemory(uint8_t* block, uint32_t size,
                              GrowBlock growBlock) {
    // A null block leaves the stream closed and returns false. The block stays the caller's:
    // close() forgets it without freeing it.
    close();
    position_ = 0;
    size_ = size;
    block_ = block;
    growBlock_ = growBlock;
    return block_ != nullptr;
}

void ByteStream::dropContentCopy() {
    if (contentCopy_ == nullptr) return;
    if (--contentCopy_->refCount == 0) std::free(contentCopy_);
    contentCopy_ = nullptr;
}

bool ByteStream::close() {
    bool wasOpen = false;
    if (hasHandle()) {
        nativefile::close(handle_);
        handle_ = nativefile::invalid();
        wasOpen = true;
    }
    if (block_ != nullptr) {
        block_ = nullptr;
        wasOpen = true;
    }
    dropContentCopy();
    fileName_.clear();
    return wasOpen;
}

bool ByteStream::isOpen() const {
    return block_ != nullptr || hasHandle();
}

bool ByteStream::readMemory(void* destination, uint32_t count, uint32_t* done) {
    // At the end, or for a count of zero, the call fails and leaves *done untouched. With size 10,
    // position 8 and count 5, two bytes are copied and the next read fails.
    if (position_ >= size_ || count == 0) return false;
    uint32_t available = size_ - position_;
    uint32_t n = count < available ? count : available;
    std::memcpy(destination, block_ + position_, n);
    position_ += n;
    if (done != nullptr) *done = n;
    return true;
}

bool ByteStream::read(void* destination, uint32_t count, uint32_t* done) {
    if (isMemory()) return readMemory(destination, count, done);
    if (!hasHandle()) return false;
    uint32_t n = 0;
    bool ok = nativefile::read(handle_, destination, count, &n);
    // Unlike memory mode, the count is reported even when the call fails.
    if (done != nullptr) *done = n;
    return ok;
}

bool ByteStream::writeMemory(const void* source, uint32_t count,
                             uint32_t* done) {
    // A write has to start inside the block, even when it may grow.
    if (position_ >= size_ || count == 0) return false;
    uint32_t n;
    // Summed in 64 bits, because a position near the 4 GiB limit plus the count could wrap and
    // look as if it fitted.
    uint64_t end = uint64_t(position_) + count;
    if (growBlock_ != nullptr && end > size_) {
        if (end > UINT32_MAX) return false;
        // The callback swaps block_ through replaceBlock, so the pointer is read again afterwards,
        // and size_ grows only once that has worked. With size 10, position 8 and count 5 it is
        // asked for 13 bytes; without a callback just 2 are written.
        if (!growBlock_(*this, size_, uint32_t(end))) return false;
        if (block_ == nullptr) return false;
        size_ = uint32_t(end);
        n = count;
    } else {
        uint32_t room = size_ - position_;
        n = count < room ? count : room;
    }
    std::memcpy(block_ + position_, source, n);
    position_ += n;
    if (done != nullptr) *done = n;
    return true;
}

bool ByteStream::write(const void* source, uint32_t count, uint32_t* done) {
    if (isMemory()) return writeMemory(source, count, done);
    if (!hasHandle()) return false;
    uint32_t n = 0;
    bool ok = nativefile::write(handle_, source, count, &n);
    if (done != nullptr) *done = n;
    return ok;
}

uint32_t ByteStream::seekMemory(int32_t distance, int origin) {
    switch (origin) {
    case SeekBegin: position_ = uint32_t(distance); break;
    // Unsigned wrap-around makes negative distances step back: size 100 and distance -10 give 90.
    // The result is not clamped; reads and writes fail while the position is at or past the size.
    case SeekEnd: position_ = size_ + uint32_t(distance); break;
    case SeekCurrent: position_ = position_ + uint32_t(distance); break;
    default: position_ = 0; break;
    }
    return position_;
}

uint32_t ByteStream::seek(int32_t distance, int origin) {
    if (isMemory()) return seekMemory(distance, origin);
    if (!hasHandle()) return 0;
    if (origin != SeekEnd && origin != SeekCurrent) {
        // An unknown origin goes to the start whatever the distance, as in memory mode.
        if (origin != SeekBegin) distance = 0;
        origin = SeekBegin;
    }
    return nativefile::seek(handle_, distance, origin);
}

bool ByteStream::querySize(uint32_t* size) {
    if (isMemory()) {
        *size = size_;
        return true;
    }
    if (!hasHandle() || !nativefile::size(handle_, size)) {
        *size = 0;
        return false;
    }
    return true;
}

bool ByteStream::contentView(const uint8_t** data, uint32_t* length) {
    if (!isOpen()) return false;
    if (isMemory()) {
        *data = block_;
        *length = size_;
        return true;
    }
    // Later calls return the kept buffer without touching the file, so they do not show what was
    // written to it since.
    if (contentCopy_ != nullptr) {
        *data = contentCopy_->bytes();
        *length = contentCopy_->length;
        return true;
    }
    uint32_t size = 0;
    querySize(&size);
    // Room for the whole file, even if the position is already past its start; the header and the
    // bytes share one block, so one free releases both.
    void* raw = std::malloc(sizeof(SharedContent) + size_t(size));
    if (raw == nullptr) return false;
    auto* content = static_cast<SharedContent*>(raw);
    content->refCount = 1;
    content->length = size;
    uint32_t done = 0;
    if (!read(content->bytes(), size, &done)) {
        std::free(raw);
        return false;
    }
    // Read from the current position, the content may be shorter than the
    // file: copies must not be handed the bytes that were never read.
    content->length = done;
    // Kept only after a successful read, so a failed call leaves no half-filled buffer behind.
    contentCopy_ = content;
    *data = content->bytes();
    *length = done;
    return true;
}

void ByteStream::releaseContentView() {
    // In memory mode the view was the attached block itself, so there is nothing to drop. For a
    // file, the pointer handed out dies here unless another stream still holds the buffer.
    if (!isMemory()) dropContentCopy();
}

ByteStream& ByteStream::copyFrom(const ByteStream& source) {
    // Without this check, close() would wipe the source before it is copied.
    if (&source == this) return *this;
    close();
    if (!source.isOpen()) return *this;
    // Both streams now point at the same memory, but each moves its own position from here on.
    block_ = source.block_;
    size_ = source.size_;
    position_ = source.position_;
    // Each stream closes its own handle, so the two must not hold the same one.
    if (source.hasHandle()) handle_ = nativefile::duplicate(source.handle_);
    fileName_ = source.fileName_;
    if (source.contentCopy_ != nullptr) {
        contentCopy_ = source.contentCopy_;
        // Balanced by the decrement in dropContentCopy, so the buffer outlives whichever stream
        // closes first.
        ++contentCopy_->refCount;
    }
    return *this;
}
