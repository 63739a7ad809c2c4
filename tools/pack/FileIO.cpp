#include "tools/pack/FileIO.h"

#include "tools/pack/ToolMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <process.h>

#include "core/Handles.h"
#define getpid _getpid
#else
#include <csignal>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MaxFileSize = 0xFFFFFFFFull;
constexpr size_t ReadChunk = 1 << 20;
constexpr char PartialInfix[] = ".partial-";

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
    removeStalePartials(target);
    // A fresh name next to the target, so the final rename stays on one file
    // system; exclusive creation never reuses somebody else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + PartialInfix + std::to_string(getpid()) +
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
