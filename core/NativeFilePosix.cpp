/*
 * Translates stream flags into open() flags and turns each call's -1 into the failure value its
 * caller expects: false, an invalid descriptor or 0xFFFFFFFF.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/NativeFile.h"

// The host build's file mode: the same operations over POSIX descriptors.
// Sharing flags and caching hints have no POSIX counterpart and are ignored.
namespace nativefile {

NativeFile invalid() {
    return -1;
}

bool isValid(NativeFile file) {
    return file >= 0;
}

NativeFile open(const char* path, unsigned flags) {
    int mode = O_RDONLY;
    // Access modes are values, not bits to combine, so read plus write needs O_RDWR of its own.
    if ((flags & StreamRead) && (flags & StreamWrite))
        mode = O_RDWR;
    else if (flags & StreamWrite)
        mode = O_WRONLY;
    // Opening an existing file adds no flag: without O_CREAT a missing file makes open() fail.
    switch (flags & StreamCreationMask) {
    case StreamCreateNew: mode |= O_CREAT | O_EXCL; break;
    case StreamCreateAlways: mode |= O_CREAT | O_TRUNC; break;
    case StreamOpenAlways: mode |= O_CREAT; break;
    default: break;
    }
    // The permissions count only when the file is created, and the umask still narrows them.
    return ::open(path, mode | O_CLOEXEC, 0644);
}

void close(NativeFile file) {
    ::close(file);
}

// At the end of the file this succeeds with *done at 0; only an error answers false.
bool read(NativeFile file, void* destination, uint32_t count, uint32_t* done) {
    ssize_t n = ::read(file, destination, count);
    *done = n > 0 ? uint32_t(n) : 0;
    return n >= 0;
}

bool write(NativeFile file, const void* source, uint32_t count,
           uint32_t* done) {
    ssize_t n = ::write(file, source, count);
    *done = n > 0 ? uint32_t(n) : 0;
    return n >= 0;
}

uint32_t seek(NativeFile file, int32_t distance, int origin) {
    int whence = origin == SeekEnd       ? SEEK_END
                 : origin == SeekCurrent ? SEEK_CUR
                                         : SEEK_SET;
    off_t at = ::lseek(file, distance, whence);
    return at < 0 ? 0xFFFFFFFFu : uint32_t(at);
}

bool size(NativeFile file, uint32_t* size) {
    struct stat info;
    if (::fstat(file, &info) != 0) return false;
    *size = uint32_t(info.st_size);
    return true;
}

// The copy shares its file position with the original, so a read or seek through one moves the
// other. The 0 is the lowest descriptor number allowed.
NativeFile duplicate(NativeFile file) {
    return ::fcntl(file, F_DUPFD_CLOEXEC, 0);
}

}  // namespace nativefile
