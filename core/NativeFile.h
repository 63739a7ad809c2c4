#pragma once

#include <cstdint>

#include "core/ByteStream.h"

// The operating system's file calls behind ByteStream's file mode: Win32
// handles on Windows, POSIX descriptors on the host. Each answers the system
// call's success and reports counts the way the system does.
namespace nativefile {

NativeFile invalid();
bool isValid(NativeFile file);
NativeFile open(const char* path, unsigned streamFlags);
void close(NativeFile file);
bool read(NativeFile file, void* destination, uint32_t count, uint32_t* done);
bool write(NativeFile file, const void* source, uint32_t count, uint32_t* done);
// Returns the new position, or 0xFFFFFFFF when the system refuses the move.
uint32_t seek(NativeFile file, int32_t distance, int origin);
bool size(NativeFile file, uint32_t* size);
NativeFile duplicate(NativeFile file);

}  // namespace nativefile
