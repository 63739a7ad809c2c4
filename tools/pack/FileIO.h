#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"

// "-" on the command line: standard output for an output, standard input
// for a package that is read.
constexpr char StandardStreamName[] = "-";

// Reads a whole file ("-": standard input). False with the reason in `why`;
// files of 4 GiB or more are refused, since no package field can hold their
// size.
bool readWholeFile(const std::filesystem::path& path,
                   std::vector<uint8_t>* bytes, std::string* why);

// A buffer that is filled by a read and so is never zero-filled first.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ReadBuffer(ReadBuffer&&) = default;
    ReadBuffer& operator=(ReadBuffer&&) = default;

    // False when the memory cannot be had.
    bool allocate(size_t size);
    uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    void release() {
        bytes_.reset();
        size_ = 0;
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// Reads `count` bytes at `offset` of the file root/relative into `buffer`,
// opening it without following a link on the way (see ConfinedFile). With
// `expectEnd`, the file must end right there: a file that changed size
// since it was scanned is refused rather than packed half old, half new.
bool readFileRange(const std::filesystem::path& root,
                   const std::string& relative, uint64_t offset, size_t count,
                   bool expectEnd, ReadBuffer* buffer, std::string* why);

struct ByteSpan {
    const uint8_t* data;
    size_t size;
};

// Where a package is written piece by piece: its directory is written last,
// in front of data already written, once every entry's size is known.
class PackageSink {
public:
    virtual ~PackageSink();
    virtual bool writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                         std::string* why) = 0;
    virtual bool readAt(uint64_t offset, uint8_t* bytes, size_t count,
                        std::string* why) = 0;
};

// A package built in memory (lint of a payload folder).
class MemorySink : public PackageSink {
public:
    bool writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                 std::string* why) override;
    bool readAt(uint64_t offset, uint8_t* bytes, size_t count,
                std::string* why) override;
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// An output that appears whole or not at all: bytes go to a new temporary
// file in the target's directory, which commit() renames over the target.
// A failure, or destroying the object before commit(), removes the
// temporary file and leaves the target as it was. The target "-" is
// standard output: the temporary file is then made in the system's
// temporary folder and copied out by commit().
class OutputFile : public PackageSink {
public:
    OutputFile();
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& target, std::string* why);
    bool writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                 std::string* why) override;
    bool readAt(uint64_t offset, uint8_t* bytes, size_t count,
                std::string* why) override;
    // A file of the system's temporary folder for work that is read back
    // and never committed (lint of a payload folder); removed on
    // destruction.
    bool openScratch(std::string* why) { return open(StandardStreamName, why); }
    // Cuts the file to `length` bytes: an entry rewritten stored over its
    // longer compressed form leaves bytes beyond the end. Closes the stream,
    // so that the file can be mapped; the next write or read opens it again.
    bool setLength(uint64_t length, std::string* why);
    // setLength, then the file replaces the target.
    bool commit(uint64_t length, std::string* why);
    // The temporary file, complete once written: read back before commit().
    const std::string& temporaryPath() const { return temporary_; }
    bool toStandardOutput() const { return target_ == StandardStreamName; }
    // The target is a FIFO or a character device: written through, never
    // replaced.
    bool inPlace() const { return inPlace_; }

private:
    bool seekTo(uint64_t offset, std::string* why);
    bool reopen(std::string* why);
    void discard();
    bool copyOut(std::string* why);

    ByteStream stream_;
    bool inPlace_ = false;
    std::string target_;
    std::string temporary_;
};

// Writes the parts one after the other to `target` through an OutputFile.
// ExitOk, or ExitFault after reporting the fault on stderr.
int writeOutput(const std::string& target, const std::vector<ByteSpan>& parts);

// Why a named input that is a FIFO, a device or a socket is refused.
std::string notAFile();

// A message when the folder an output would go to does not exist, or empty.
std::string missingOutputFolder(const std::string& target);
