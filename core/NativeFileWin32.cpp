/*
 * Translates stream flags into CreateFileA's arguments and passes the other operations to the
 * matching handle calls. Failure comes back as false, an invalid handle or 0xFFFFFFFF; the reason
 * stays in GetLastError.
 */
#include <windows.h>

#include "core/NativeFile.h"

namespace nativefile {

NativeFile invalid() {
    return INVALID_HANDLE_VALUE;
}

bool isValid(NativeFile file) {
    return file != INVALID_HANDLE_VALUE && file != nullptr;
}

NativeFile open(const char* path, unsigned flags) {
    DWORD access = 0;
    if (flags & StreamRead) access |= GENERIC_READ;
    if (flags & StreamWrite) access |= GENERIC_WRITE;
    // With neither sharing flag this stays 0, and other attempts to open the file fail until the
    // handle is closed.
    DWORD share = 0;
    if (flags & StreamShareRead) share |= FILE_SHARE_READ;
    if (flags & StreamShareWrite) share |= FILE_SHARE_WRITE;
    // Also the answer for any creation value not listed below: the open then fails if the file
    // exists.
    DWORD creation = CREATE_NEW;
    switch (flags & StreamCreationMask) {
    case StreamCreateAlways: creation = CREATE_ALWAYS; break;
    case StreamOpenExisting: creation = OPEN_EXISTING; break;
    case StreamOpenAlways: creation = OPEN_ALWAYS; break;
    default: break;
    }
    // The two caching hints exclude each other here; random access wins when both are given.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & StreamRandomAccess)
        attributes |= FILE_FLAG_RANDOM_ACCESS;
    else if (flags & StreamSequentialScan)
        attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return CreateFileA(path, access, share, nullptr, creation, attributes,
                       nullptr);
}

void close(NativeFile file) {
    CloseHandle(file);
}

bool read(NativeFile file, void* destination, uint32_t count, uint32_t* done) {
    DWORD n = 0;
    // Reading at the end of a file succeeds with a count of 0, so callers must look at *done as
    // well.
    BOOL ok = ReadFile(file, destination, count, &n, nullptr);
    *done = n;
    return ok != FALSE;
}

bool write(NativeFile file, const void* source, uint32_t count,
           uint32_t* done) {
    DWORD n = 0;
    BOOL ok = WriteFile(file, source, count, &n, nullptr);
    *done = n;
    return ok != FALSE;
}

uint32_t seek(NativeFile file, int32_t distance, int origin) {
    DWORD method = origin == SeekEnd       ? FILE_END
                   : origin == SeekCurrent ? FILE_CURRENT
                                           : FILE_BEGIN;
    return SetFilePointer(file, distance, nullptr, method);
}

bool size(NativeFile file, uint32_t* size) {
    DWORD low = GetFileSize(file, nullptr);
    // 0xFFFFFFFF can also be the low half of a real size, so the last error decides whether the
    // call failed.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = low;
    return true;
}

// The copy is inheritable by child processes (TRUE), has the same access and shares the file
// position with the original. It needs a close of its own.
NativeFile duplicate(NativeFile file) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, file, self, &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

}  // namespace nativefile
