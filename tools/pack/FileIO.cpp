#include "tools/pack/FileIO.h"

#include "tools/pack/ToolMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

bool readWholeFile(const fs::path& path, std::vector<uint8_t>* bytes,
                   std::string* why) {
    bytes->clear();
    std::error_code ec;
    uintmax_t expected = fs::file_size(path, ec);
    if (!ec && expected > MaxFileSize) {
        *why = "file of 4 GiB or more";
        return false;
    }
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    if (!ec) bytes->reserve(size_t(expected) + ReadChunk);
    bool ok = true;
    // The file may grow while it is read: stop once it no longer fits.
    while (ok) {
        size_t have = bytes->size();
        bytes->resize(have + ReadChunk);
        size_t got = std::fread(bytes->data() + have, 1, ReadChunk, file);
        bytes->resize(have + got);
        if (bytes->size() > MaxFileSize) {
            *why = "file of 4 GiB or more";
            ok = false;
        } else if (got < ReadChunk) {
            if (std::ferror(file)) {
                *why = std::string("cannot read: ") + std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) bytes->clear();
    return ok;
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
    for (const ByteSpan& part : parts)
        if (!output.write(part.data, part.size, &why))
            return reportFault(target, why);
    if (!output.commit(&why)) return reportFault(target, why);
    return ExitOk;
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
    if (fs::is_directory(fs::path(target), ec)) {
        *why = "is a directory";
        return false;
    }
    // A fresh name next to the target, so the final rename stays on one file
    // system; exclusive creation never reuses somebody else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + ".partial-" + std::to_string(getpid()) +
                           "-" + std::to_string(attempt);
        if (stream_.openFile(name.c_str(), StreamWrite | StreamCreateNew)) {
            temporary_ = name;
            return true;
        }
        if (!fs::exists(fs::path(name), ec)) break;
    }
    *why = "cannot create a file in its directory";
    return false;
}

bool OutputFile::write(const uint8_t* bytes, size_t count, std::string* why) {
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

bool OutputFile::commit(std::string* why) {
    stream_.close();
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
