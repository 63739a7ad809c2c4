#pragma once

#include <cstdint>

// The decisions of ProfileStore that need no registry, kept apart so that
// they are tested on the host.

// A call is mirrored when it names the store's ini file, without regard to
// case, and the mirror key is open.
bool isMirroredFile(bool keyOpen, const char* storeFile, const char* callFile);

// Whether a value the ini file answered is copied into the registry: only a
// real value (not the default coming back, not empty) that arrived whole
// (n < capacity - 1: the profile functions return capacity - 1 when they cut
// a value short).
bool copiesIniValue(bool readOnly, uint32_t count, uint32_t capacity,
                    const char* buffer, const char* defaultText);

// Turns `stored` bytes of a registry value read into `buffer` into text: the
// text ends at the first NUL or at the stored length. Returns its length,
// or -1 when the text and its terminator do not fit in `capacity`.
int32_t terminateRegistryText(char* buffer, uint32_t capacity, uint32_t stored);
