#include "tools/pack/ConfinedFiles.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/pack/ToolMessages.h"

#ifdef _WIN32
#include <windows.h>

#include "core/Handles.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int TemporaryAttempts = 100;

// "a/b.txt" or "/a/b.txt" as its segments.
std::vector<std::string> segmentsOf(const std::string& relative) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start)
            segments.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// The path below the root up to and including segment `last`, as messages
// show it.
std::string shownUpTo(const std::vector<std::string>& segments, size_t last) {
    std::string path;
    for (size_t i = 0; i <= last && i < segments.size(); ++i)
        path += "/" + segments[i];
    return quoteName(path);
}

std::string temporaryName(const std::string& leaf, int attempt) {
#ifdef _WIN32
    unsigned long pid = GetCurrentProcessId();
#else
    unsigned long pid = (unsigned long)getpid();
#endif
    return leaf + PartialInfix + std::to_string(pid) + "-" +
           std::to_string(attempt);
}

#ifdef _WIN32

std::string systemText(DWORD code) {
    char text[256] = {};
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        text[--length] = '\0';
    if (length == 0) return "system error " + std::to_string(code);
    return text;
}

using Handle = KernelHandle;

bool identityOf(HANDLE handle, FileIdentity* identity, DWORD* attributes,
                uint64_t* size = nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity->device = info.dwVolumeSerialNumber;
    identity->file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity->known = true;
    if (attributes) *attributes = info.dwFileAttributes;
    if (size) *size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

// Walks the directories of `segments` (all but the last) below the root.
// A reparse point (a symbolic link or a junction) on the way is refused.
// `absent`: a directory on the way does not exist yet (only without create).
bool walkParents(const fs::path& root, const std::vector<std::string>& segments,
                 bool create, fs::path* parent, bool* absent,
                 std::string* why) {
    fs::path at = root;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        at /= fs::path(segments[i]);
        DWORD attributes = GetFileAttributesW(at.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!create) {
                *absent = true;
                return true;
            }
            if (!CreateDirectoryW(at.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                *why = "cannot create the directory " + shownUpTo(segments, i) +
                       ": " + systemText(GetLastError());
                return false;
            }
            attributes = GetFileAttributesW(at.c_str());
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            *why =
                "the path meets a symbolic link at " + shownUpTo(segments, i);
            return false;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            *why = shownUpTo(segments, i) + " is a file, not a directory";
            return false;
        }
    }
    *parent = at;
    return true;
}

#else

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens, one segment at a time and never following a link, the directory
// that holds the last of `segments` below the root. `absent`: a directory
// on the way does not exist yet (only without create).
bool openParent(const fs::path& root, const std::vector<std::string>& segments,
                bool create, Descriptor* parent, bool* absent,
                std::string* why) {
    // The root is the user's own choice and may itself be a link.
    parent->reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!*parent) {
        *why =
            std::string("cannot open the directory: ") + std::strerror(errno);
        return false;
    }
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        const char* segment = segments[i].c_str();
        if (create && mkdirat(parent->get(), segment, 0777) != 0 &&
            errno != EEXIST) {
            *why = "cannot create the directory " + shownUpTo(segments, i) +
                   ": " + std::strerror(errno);
            return false;
        }
        int fd = openat(parent->get(), segment,
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            int error = errno;
            struct stat status;
            if (fstatat(parent->get(), segment, &status, AT_SYMLINK_NOFOLLOW) ==
                0) {
                if (S_ISLNK(status.st_mode))
                    *why = "the path meets a symbolic link at " +
                           shownUpTo(segments, i);
                else if (!S_ISDIR(status.st_mode))
                    *why =
                        shownUpTo(segments, i) + " is a file, not a directory";
                else
                    *why = "cannot open the directory " +
                           shownUpTo(segments, i) + ": " + std::strerror(error);
                return false;
            }
            if (!create && error == ENOENT) {
                *absent = true;
                return true;
            }
            *why = "cannot open the directory " + shownUpTo(segments, i) +
                   ": " + std::strerror(error);
            return false;
        }
        parent->reset(fd);
    }
    return true;
}

#endif

}  // namespace

#ifdef _WIN32

bool identifyFile(const fs::path& path, FileIdentity* identity,
                  uint64_t* size) {
    *identity = FileIdentity();
    Handle file(CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && identityOf(file.get(), identity, nullptr, size);
}

ConfinedFile::ConfinedFile() = default;

ConfinedFile::~ConfinedFile() {
    close();
}

void ConfinedFile::close() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
}

bool ConfinedFile::open(const fs::path& root, const std::string& relative,
                        std::string* why) {
    close();
    std::vector<std::string> segments = segmentsOf(relative);
    fs::path parent;
    bool absent = false;
    if (segments.empty() ||
        !walkParents(root, segments, false, &parent, &absent, why))
        return false;
    if (absent) {
        *why = "no such file";
        return false;
    }
    fs::path path = parent / fs::path(segments.back());
    // The reparse point itself is opened, never what it points at; a
    // directory opens too, so that it can be named for what it is.
    Handle file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS |
            FILE_FLAG_SEQUENTIAL_SCAN,
        nullptr));
    if (!file) {
        *why = "cannot open: " + systemText(GetLastError());
        return false;
    }
    FileIdentity identity;
    DWORD attributes = 0;
    if (!identityOf(file.get(), &identity, &attributes)) {
        *why = "cannot be examined: " + systemText(GetLastError());
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        *why = "symbolic link";
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        *why = "not a regular file";
        return false;
    }
    handle_ = file.release();
    return true;
}

bool ConfinedFile::readAt(uint64_t offset, uint8_t* bytes, size_t count,
                          size_t* got, std::string* why) {
    *got = 0;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) {
        *why = "cannot read: " + systemText(GetLastError());
        return false;
    }
    while (*got < count) {
        size_t left = count - *got;
        DWORD chunk = left > (1u << 30) ? (1u << 30) : DWORD(left);
        DWORD done = 0;
        if (!ReadFile(handle_, bytes + *got, chunk, &done, nullptr)) {
            *why = "cannot read: " + systemText(GetLastError());
            return false;
        }
        if (done == 0) break;
        *got += done;
    }
    return true;
}

#else

bool identifyFile(const fs::path& path, FileIdentity* identity,
                  uint64_t* size) {
    *identity = FileIdentity();
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return false;
    identity->device = uint64_t(status.st_dev);
    identity->file = uint64_t(status.st_ino);
    identity->known = true;
    if (size) *size = uint64_t(status.st_size);
    return true;
}

ConfinedFile::ConfinedFile() = default;

ConfinedFile::~ConfinedFile() {
    close();
}

void ConfinedFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ConfinedFile::open(const fs::path& root, const std::string& relative,
                        std::string* why) {
    close();
    std::vector<std::string> segments = segmentsOf(relative);
    Descriptor parent;
    bool absent = false;
    if (segments.empty() ||
        !openParent(root, segments, false, &parent, &absent, why))
        return false;
    if (absent) {
        *why = "no such file";
        return false;
    }
    // Non-blocking, so that a pipe swapped in is refused rather than waited
    // on; a regular file reads the same either way.
    Descriptor file(openat(parent.get(), segments.back().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        *why = errno == ELOOP
                   ? std::string("symbolic link")
                   : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        *why = "not a regular file";
        return false;
    }
    fd_ = file.release();
    return true;
}

bool ConfinedFile::readAt(uint64_t offset, uint8_t* bytes, size_t count,
                          size_t* got, std::string* why) {
    *got = 0;
    while (*got < count) {
        ssize_t done =
            pread(fd_, bytes + *got, count - *got, off_t(offset + *got));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) {
            *why = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (done == 0) break;
        *got += size_t(done);
    }
    return true;
}

#endif

TreeWriter::TreeWriter(const fs::path& root) : root_(root) {}

TreeWriter::~TreeWriter() = default;

bool TreeWriter::check(const std::string& name, std::string* why) {
    return walk(name, false, why);
}

#ifdef _WIN32

bool TreeWriter::walk(const std::string& name, bool create, std::string* why) {
    std::vector<std::string> segments = segmentsOf(name);
    fs::path parent;
    bool absent = false;
    if (segments.empty() ||
        !walkParents(root_, segments, create, &parent, &absent, why))
        return false;
    if (absent) return true;
    fs::path path = parent / fs::path(segments.back());
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    std::string shown = quoteName(name);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        *why = "the path meets a symbolic link at " + shown;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *why = shown + " is a directory";
        return false;
    }
    FileIdentity identity;
    if (identifyFile(path, &identity) && identity == protected_) {
        *why = shown + " is the package being read";
        return false;
    }
    return true;
}

bool TreeWriter::write(const std::string& name, const uint8_t* bytes,
                       size_t count, std::string* why) {
    if (!walk(name, true, why)) return false;
    std::vector<std::string> segments = segmentsOf(name);
    fs::path directory = root_;
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        directory /= fs::path(segments[i]);
    fs::path target = directory / fs::path(segments.back());
    fs::path temporary;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        temporary =
            directory / fs::path(temporaryName(segments.back(), attempt));
        raw = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    Handle file(raw);
    if (!file) {
        *why = "cannot create: " + systemText(GetLastError());
        return false;
    }
    bool ok = true;
    DWORD fault = 0;
    while (ok && count > 0) {
        DWORD chunk = count > (1u << 30) ? (1u << 30) : DWORD(count);
        DWORD done = 0;
        if (!WriteFile(file.get(), bytes, chunk, &done, nullptr) || done == 0) {
            fault = GetLastError();
            ok = false;
        }
        bytes += done;
        count -= done;
    }
    if (!CloseHandle(file.release()) && ok) {
        fault = GetLastError();
        ok = false;
    }
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING)) {
        *why = "cannot replace: " + systemText(GetLastError());
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!ok) {
        *why = "cannot write: " + systemText(fault);
        DeleteFileW(temporary.c_str());
    }
    return ok;
}

#else

bool TreeWriter::walk(const std::string& name, bool create, std::string* why) {
    std::vector<std::string> segments = segmentsOf(name);
    Descriptor parent;
    bool absent = false;
    if (segments.empty() ||
        !openParent(root_, segments, create, &parent, &absent, why))
        return false;
    if (absent) return true;
    struct stat status;
    if (fstatat(parent.get(), segments.back().c_str(), &status,
                AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    std::string shown = quoteName(name);
    if (S_ISLNK(status.st_mode)) {
        *why = "the path meets a symbolic link at " + shown;
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        *why = shown + " is a directory";
        return false;
    }
    FileIdentity identity;
    identity.device = uint64_t(status.st_dev);
    identity.file = uint64_t(status.st_ino);
    identity.known = true;
    if (identity == protected_) {
        *why = shown + " is the package being read";
        return false;
    }
    return true;
}

bool TreeWriter::write(const std::string& name, const uint8_t* bytes,
                       size_t count, std::string* why) {
    if (!walk(name, true, why)) return false;
    std::vector<std::string> segments = segmentsOf(name);
    Descriptor parent;
    bool absent = false;
    if (!openParent(root_, segments, false, &parent, &absent, why))
        return false;
    const std::string& leaf = segments.back();
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < TemporaryAttempts && !file; ++attempt) {
        temporary = temporaryName(leaf, attempt);
        file.reset(openat(parent.get(), temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666));
        if (!file && errno != EEXIST) break;
    }
    if (!file) {
        *why = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    int fault = 0;
    while (count > 0 && fault == 0) {
        ssize_t done = ::write(file.get(), bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            fault = done < 0 ? errno : ENOSPC;
            break;
        }
        bytes += done;
        count -= size_t(done);
    }
    if (!file.close() && fault == 0) fault = errno;
    if (fault == 0 && renameat(parent.get(), temporary.c_str(), parent.get(),
                               leaf.c_str()) != 0) {
        *why = std::string("cannot replace: ") + std::strerror(errno);
        unlinkat(parent.get(), temporary.c_str(), 0);
        return false;
    }
    if (fault != 0) {
        *why = std::string("cannot write: ") + std::strerror(fault);
        unlinkat(parent.get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}

#endif

bool identifyFile(const fs::path& path, FileIdentity* identity) {
    return identifyFile(path, identity, nullptr);
}
