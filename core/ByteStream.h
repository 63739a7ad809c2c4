#pragma once

#include <cstdint>
#include <string>

// Flags of ByteStream::openFile. The two-bit field at 0x30 picks how the file
// is opened; the other bits combine freely.
enum StreamFlags : unsigned {
    StreamRead = 0x01,
    StreamWrite = 0x02,
    StreamShareRead = 0x04,
    StreamShareWrite = 0x08,
    StreamCreateNew = 0x00,
    StreamCreateAlways = 0x10,
    StreamOpenExisting = 0x20,
    StreamOpenAlways = 0x30,
    StreamCreationMask = 0x30,
    StreamRandomAccess = 0x40,
    StreamSequentialScan = 0x80,
};

// Combinations the system uses: every extracted file, and a language file
// read from disk.
constexpr unsigned StreamFlagsExtract = StreamWrite | StreamCreateAlways;  // 18
constexpr unsigned StreamFlagsReadShared =
    StreamRead | StreamShareRead | StreamShareWrite | StreamOpenExisting |
    StreamSequentialScan;  // 173

// Origins of ByteStream::seek. Mind the order: 1 is the end, 2 the current
// position. SeekEnd adds the distance to the size in both modes, as the
// operating system's own from-the-end seek does.
enum SeekOrigin : int {
    SeekBegin = 0,
    SeekEnd = 1,
    SeekCurrent = 2,
};

#ifdef _WIN32
using NativeFile = void*;  // HANDLE
#else
using NativeFile = int;  // POSIX descriptor
#endif

// The one reader and writer of bytes: over a file opened by path (file mode)
// or over a block of memory owned by somebody else (memory mode).
class ByteStream {
public:
    // Asked to enlarge the block when a write runs past its end. Returns true
    // after it has replaced the block (replaceBlock) with one of at least
    // `needed` bytes.
    using GrowBlock = bool (*)(ByteStream& stream, uint32_t size,
                               uint32_t needed);

    ByteStream();
    virtual ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    bool openFile(const char* path, unsigned flags);
    bool attachMemory(uint8_t* block, uint32_t size, GrowBlock growBlock);
    bool close();
    bool isOpen() const;

    bool read(void* destination, uint32_t count, uint32_t* done);
    bool write(const void* source, uint32_t count, uint32_t* done);
    uint32_t seek(int32_t distance, int origin);
    bool querySize(uint32_t* size);

    // The whole content as one block: the attached memory itself, or the file
    // read once from the current position into a buffer that copies of this
    // stream share. Each successful call on a file stream is paired with one
    // releaseContentView.
    bool contentView(const uint8_t** data, uint32_t* length);
    void releaseContentView();

    ByteStream& copyFrom(const ByteStream& source);

    // For a GrowBlock callback: the block in use and its replacement.
    uint8_t* block() const { return block_; }
    void replaceBlock(uint8_t* block) { block_ = block; }
    const std::string& fileName() const { return fileName_; }

private:
    struct SharedContent;

    bool isMemory() const { return block_ != nullptr; }
    bool hasHandle() const;
    bool readMemory(void* destination, uint32_t count, uint32_t* done);
    bool writeMemory(const void* source, uint32_t count, uint32_t* done);
    uint32_t seekMemory(int32_t distance, int origin);
    void dropContentCopy();

    uint8_t* block_ = nullptr;
    SharedContent* contentCopy_ = nullptr;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
    NativeFile handle_;
    std::string fileName_;
    GrowBlock growBlock_ = nullptr;
};
