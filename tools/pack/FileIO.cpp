#include "tools/pack/FileIO.h"

#include "tools/pack/Console.h"
#include "tools/pack/ToolMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MaxFileSize = 0xFFFFFFFFull;
constexpr size_t ReadChunk = 1 << 20;

std::FILE* openForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

bool readWholeFile(const fs::path& path, std::vector<uint8_t>* bytes,
                   std::string* why) {
    bytes->clear();
    std::error_code ec;
    const bool standardInput = path == fs::path(StandardStreamName);
    uintmax_t expected = 0;
    if (standardInput) {
        ec = std::make_error_code(std::errc::not_supported);
    } else {
        expected = fs::file_size(path, ec);
    }
    if (!ec && expected > MaxFileSize) {
        *why = "file of 4 GiB or more";
        return false;
    }
    std::FILE* file = standardInput ? stdin : openForReading(path);
    if (standardInput) console::setBinaryStdin();
    if (!file) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    bool ok = true;
    // A file of known size is read into a buffer of that size; standard
    // input, or a file that grows while it is read, in further chunks until
    // it ends or no longer fits.
    size_t chunk = !ec ? size_t(expected) + 1 : ReadChunk;
    while (ok) {
        size_t have = bytes->size();
        bytes->resize(have + chunk);
        size_t got = std::fread(bytes->data() + have, 1, chunk, file);
        bytes->resize(have + got);
        if (bytes->size() > MaxFileSize) {
            *why = "file of 4 GiB or more";
            ok = false;
        } else if (got < chunk) {
            if (std::ferror(file)) {
                *why = std::string("cannot read: ") + std::strerror(errno);
                ok = false;
            }
            break;
        }
        chunk = ReadChunk;
    }
    if (!standardInput) std::fclose(file);
    if (!ok) bytes->clear();
    return ok;
}

bool ReadBuffer::allocate(size_t size) {
    release();
    // A zero-sized request still gets a valid pointer.
    bytes_.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes_) return false;
    size_ = size;
    return true;
}

bool readFileRange(const fs::path& path, uint64_t offset, size_t count,
                   bool expectEnd, ReadBuffer* buffer, std::string* why) {
    if (!buffer->allocate(count)) {
        *why = "out of memory";
        return false;
    }
    std::FILE* file = openForReading(path);
    if (!file) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
#ifdef _WIN32
    bool placed = _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
#else
    bool placed = fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
    size_t got = placed ? std::fread(buffer->data(), 1, count, file) : 0;
    bool failed = !placed || std::ferror(file);
    int error = errno;
    bool longer = false;
    if (!failed && got == count && expectEnd) {
        uint8_t probe;
        longer = std::fread(&probe, 1, 1, file) == 1;
    }
    std::fclose(file);
    if (failed) {
        *why = std::string("cannot read: ") + std::strerror(error);
        return false;
    }
    if (got != count || longer) {
        *why =
            "changed while it was packed (its size is not the one seen "
            "before)";
        return false;
    }
    return true;
}

PackageSink::~PackageSink() = default;

bool MemorySink::writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                         std::string* why) {
    if (offset + count > bytes_.size()) bytes_.resize(size_t(offset + count));
    if (count) std::memcpy(bytes_.data() + offset, bytes, count);
    return true;
}

bool MemorySink::readAt(uint64_t offset, uint8_t* bytes, size_t count,
                        std::string* why) {
    if (offset + count > bytes_.size()) {
        *why = "read past the end";
        return false;
    }
    if (count) std::memcpy(bytes, bytes_.data() + offset, count);
    return true;
}

bool writeWholeFile(const fs::path& path, const uint8_t* bytes, size_t count,
                    std::string* why) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) {
        *why = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    bool written = count == 0 || std::fwrite(bytes, 1, count, file) == count;
    int writeError = errno;
    bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    *why = std::string("cannot write: ") +
           std::strerror(written ? errno : writeError);
    return false;
}

int writeOutput(const std::string& target, const std::vector<ByteSpan>& parts) {
    OutputFile output;
    std::string why;
    if (!output.open(target, &why)) return reportFault(target, why);
    uint64_t at = 0;
    for (const ByteSpan& part : parts) {
        if (!output.writeAt(at, part.data, part.size, &why))
            return reportFault(target, why);
        at += part.size;
    }
    if (!output.commit(at, &why)) return reportFault(target, why);
    return ExitOk;
}

std::string missingOutputFolder(const std::string& target) {
    if (target == StandardStreamName) return std::string();
    fs::path parent = fs::path(target).parent_path();
    if (parent.empty()) return std::string();
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return std::string();
    return "the folder " + parent.string() +
           " does not exist: create it first, or write elsewhere";
}

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (temporary_.empty()) return;
    stream_.close();
    std::error_code ignored;
    fs::remove(fs::path(temporary_), ignored);
    temporary_.clear();
}

bool OutputFile::open(const std::string& target, std::string* why) {
    discard();
    target_ = target;
    std::error_code ec;
    if (!toStandardOutput() && fs::is_directory(fs::path(target), ec)) {
        *why = "is a directory";
        return false;
    }
    std::string folder = missingOutputFolder(target);
    if (!folder.empty()) {
        *why = folder;
        return false;
    }
    std::string base = target;
    if (toStandardOutput()) {
        fs::path temporaryFolder = fs::temp_directory_path(ec);
        if (ec) {
            *why = "no temporary folder for standard output: " + ec.message();
            return false;
        }
        base = (temporaryFolder / ToolName).string();
    }
    // A fresh name next to the target, so the final rename stays on one file
    // system; exclusive creation never reuses somebody else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + ".partial-" + std::to_string(getpid()) + "-" +
                           std::to_string(attempt);
        if (stream_.openFile(name.c_str(),
                             StreamRead | StreamWrite | StreamCreateNew)) {
            temporary_ = name;
            return true;
        }
        if (!fs::exists(fs::path(name), ec)) break;
    }
    *why = "cannot create a file in its directory";
    return false;
}

bool OutputFile::reopen(std::string* why) {
    if (stream_.isOpen()) return true;
    if (temporary_.empty() ||
        !stream_.openFile(temporary_.c_str(),
                          StreamRead | StreamWrite | StreamOpenExisting)) {
        *why = "cannot open the partial file again";
        return false;
    }
    return true;
}

// The stream seeks by 32-bit signed distances: far offsets are reached in
// steps from the start.
bool OutputFile::seekTo(uint64_t offset, std::string* why) {
    if (!reopen(why)) return false;
    constexpr uint64_t Step = 0x40000000u;
    stream_.seek(0, SeekBegin);
    for (uint64_t left = offset; left > 0;) {
        uint64_t step = left > Step ? Step : left;
        stream_.seek(int32_t(step), SeekCurrent);
        left -= step;
    }
    return true;
}

bool OutputFile::writeAt(uint64_t offset, const uint8_t* bytes, size_t count,
                         std::string* why) {
    if (!seekTo(offset, why)) {
        discard();
        return false;
    }
    while (count > 0) {
        uint32_t chunk = count > (1u << 30) ? (1u << 30) : uint32_t(count);
        uint32_t done = 0;
        if (!stream_.write(bytes, chunk, &done) || done == 0) {
            *why = "cannot write (disk full?)";
            discard();
            return false;
        }
        bytes += done;
        count -= done;
    }
    return true;
}

bool OutputFile::readAt(uint64_t offset, uint8_t* bytes, size_t count,
                        std::string* why) {
    if (!seekTo(offset, why)) return false;
    while (count > 0) {
        uint32_t chunk = count > (1u << 30) ? (1u << 30) : uint32_t(count);
        uint32_t done = 0;
        if (!stream_.read(bytes, chunk, &done) || done == 0) {
            *why = "cannot read back what was written";
            return false;
        }
        bytes += done;
        count -= done;
    }
    return true;
}

bool OutputFile::setLength(uint64_t length, std::string* why) {
    stream_.close();
    std::error_code ec;
    if (fs::file_size(fs::path(temporary_), ec) != length && !ec)
        fs::resize_file(fs::path(temporary_), length, ec);
    if (ec) {
        *why = "cannot set the length: " + ec.message();
        discard();
        return false;
    }
    return true;
}

bool OutputFile::commit(uint64_t length, std::string* why) {
    if (!setLength(length, why)) return false;
    if (toStandardOutput()) {
        // Copied out in pieces, so that memory stays small for any size.
        std::FILE* file = openForReading(fs::path(temporary_));
        ReadBuffer chunk;
        bool ok = file != nullptr && chunk.allocate(ReadChunk);
        bool written = ok;
        console::setBinaryStdout();
        while (ok && written) {
            size_t got = std::fread(chunk.data(), 1, ReadChunk, file);
            written =
                got == 0 || std::fwrite(chunk.data(), 1, got, stdout) == got;
            if (got < ReadChunk) {
                ok = !std::ferror(file);
                break;
            }
        }
        if (file) std::fclose(file);
        discard();
        if (!ok || !written || std::fflush(stdout) != 0) {
            *why = ok ? "cannot write to standard output"
                      : "cannot read the partial file back";
            return false;
        }
        return true;
    }
    std::error_code ec;
    fs::rename(fs::path(temporary_), fs::path(target_), ec);
    if (ec) {
        *why = "cannot replace: " + ec.message();
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}
