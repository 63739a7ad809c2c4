#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ByteStream.h"

// Reads a whole file. False with the reason in `why`; files of 4 GiB or
// more are refused, since no package field can hold their size.
bool readWholeFile(const std::filesystem::path& path,
                   std::vector<uint8_t>* bytes, std::string* why);

struct ByteSpan {
    const uint8_t* data;
    size_t size;
};

// Writes the parts one after the other to `target` through an OutputFile.
// ExitOk, or ExitFault after reporting the fault on stderr.
int writeOutput(const std::string& target, const std::vector<ByteSpan>& parts);

// An output that appears whole or not at all: bytes go to a new temporary
// file in the target's directory, which commit() renames over the target.
// A failure, or destroying the object before commit(), removes the
// temporary file and leaves the target as it was.
class OutputFile {
public:
    OutputFile();
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& target, std::string* why);
    bool write(const uint8_t* bytes, size_t count, std::string* why);
    bool commit(std::string* why);

private:
    void discard();

    ByteStream stream_;
    std::string target_;
    std::string temporary_;
};
