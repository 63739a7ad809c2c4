#include "tools/pack/FileIO.h"

#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/Console.h"
#include "tools/pack/ToolMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#include <process.h>

#include "core/Handles.h"
#define getpid _getpid
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MaxFileSize = 0xFFFFFFFFull;
constexpr size_t ReadChunk = 1 << 20;

// Whether a process of that id runs now. An id in use by some other
// program counts as running: a file is never removed on a guess.
bool processRuns(unsigned long pid) {
#ifdef _WIN32
    KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid)));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
#else
    if (pid == 0 || pid > 0x7FFFFFFFul) return false;
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// The process id of a name "TARGET.partial-PID-N", or false when the name
// is not of that form.
bool partialOwner(const fs::path::string_type& name,
                  const fs::path::string_type& prefix, unsigned long* pid) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix))
        return false;
    size_t at = prefix.size();
    auto digits = [&name, &at](unsigned long* value) {
        size_t first = at;
        *value = 0;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' &&
               at - first < 10)
            *value = *value * 10 + unsigned(name[at++] - '0');
        return at > first;
    };
    unsigned long attempt = 0;
    if (!digits(pid) || at >= name.size() || name[at++] != '-') return false;
    return digits(&attempt) && at == name.size();
}

// A build that was killed before its rename leaves its partial file
// behind; those of processes that have ended are removed before the next
// build to the same output. Files of running builds stay.
void removeStalePartials(const std::string& target) {
    fs::path path(target);
    fs::path directory = path.parent_path();
    if (directory.empty()) directory = ".";
    fs::path::string_type prefix =
        path.filename().native() + fs::path(PartialInfix).native();
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        unsigned long pid = 0;
        if (!partialOwner(it->path().filename().native(), prefix, &pid))
            continue;
        std::error_code ignored;
        if (fs::is_regular_file(fs::symlink_status(it->path(), ignored)) &&
            !processRuns(pid))
            fs::remove(it->path(), ignored);
    }
}

std::FILE* openForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// A named input is a file: a FIFO, a device or a socket is refused at once.
// The open does not wait for a FIFO's writer (it would hang before the
// check); standard input ("-") is the way to give a stream.
std::FILE* openFileForReading(const fs::path& path, std::string* why) {
#ifdef _WIN32
    std::FILE* file = openForReading(path);
    if (!file) *why = std::string("cannot open: ") + std::strerror(errno);
    return file;
#else
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        *why = notAFile();
        return nullptr;
    }
    // Reads block as usual from here on.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        ::close(fd);
    }
    return file;
#endif
}

}  // namespace

std::string notAFile() {
    return "not a regular file (a FIFO, a device or a socket): name a file, "
           "or give \"-\" for standard input";
}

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
    std::FILE* file = standardInput ? stdin : openFileForReading(path, why);
    if (standardInput) console::setBinaryStdin();
    if (!file) return false;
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

bool readFileRange(const fs::path& root, const std::string& relative,
                   uint64_t offset, size_t count, bool expectEnd,
                   ReadBuffer* buffer, std::string* why) {
    if (!buffer->allocate(count)) {
        *why = "out of memory";
        return false;
    }
    // Opened again below the payload folder without following a link: the
    // file may have been swapped for one since it was scanned.
    ConfinedFile file;
    if (!file.open(root, relative, why)) return false;
    size_t got = 0;
    if (!file.readAt(offset, buffer->data(), count, &got, why)) return false;
    bool longer = false;
    if (got == count && expectEnd) {
        uint8_t probe;
        size_t more = 0;
        if (!file.readAt(offset + count, &probe, 1, &more, why)) return false;
        longer = more == 1;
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
    inPlace_ = false;
#ifndef _WIN32
    // A rename would put a regular file in place of a device node or of a
    // FIFO somebody reads: those are written through (as a shell's ">"
    // does), a disk or a socket is refused.
    struct stat status;
    if (!toStandardOutput() && ::stat(target.c_str(), &status) == 0) {
        if (S_ISBLK(status.st_mode)) {
            *why =
                "is a block device: a setup goes to a file, never over a "
                "disk";
            return false;
        }
        if (S_ISSOCK(status.st_mode)) {
            *why = "is a socket: write to a file, or to \"-\"";
            return false;
        }
        inPlace_ = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
    }
#endif
    if (toStandardOutput() || inPlace_) {
        fs::path temporaryFolder = fs::temp_directory_path(ec);
        if (ec) {
            *why = "no temporary folder for standard output: " + ec.message();
            return false;
        }
        base = (temporaryFolder / ToolName).string();
    }
    removeStalePartials(base);
    // A fresh name next to the target, so the final rename stays on one file
    // system; exclusive creation never reuses somebody else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + PartialInfix + std::to_string(getpid()) +
                           "-" + std::to_string(attempt);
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

// The finished file copied in pieces (memory stays small for any size) to
// standard output, or through the FIFO or device the target is.
bool OutputFile::copyOut(std::string* why) {
    std::FILE* sink = stdout;
    if (inPlace_) {
#ifndef _WIN32
        // Never created or cut: the node must still be there.
        int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        sink = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!sink && fd >= 0) ::close(fd);
#endif
        if (!sink) {
            *why =
                std::string("cannot open for writing: ") + std::strerror(errno);
            discard();
            return false;
        }
    } else {
        console::setBinaryStdout();
    }
    std::FILE* file = openForReading(fs::path(temporary_));
    ReadBuffer chunk;
    bool ok = file != nullptr && chunk.allocate(ReadChunk);
    bool written = ok;
    int writeError = 0;
    while (ok && written) {
        size_t got = std::fread(chunk.data(), 1, ReadChunk, file);
        written = got == 0 || std::fwrite(chunk.data(), 1, got, sink) == got;
        if (!written) writeError = errno;
        if (got < ReadChunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    if (file) std::fclose(file);
    discard();
    bool flushed = inPlace_ ? std::fclose(sink) == 0 : std::fflush(sink) == 0;
    if (written && !flushed) writeError = errno;
    if (ok && written && flushed) return true;
    if (!ok) {
        *why = "cannot read the partial file back";
    } else if (inPlace_) {
        *why = std::string("cannot write: ") + std::strerror(writeError);
    } else {
        *why = "cannot write to standard output";
    }
    return false;
}

bool OutputFile::commit(uint64_t length, std::string* why) {
    if (!setLength(length, why)) return false;
    if (toStandardOutput() || inPlace_) return copyOut(why);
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
