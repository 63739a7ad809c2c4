#include "settings/ProfileMirrorRules.h"

#include <cstring>

#include "core/TextString.h"

bool isMirroredFile(bool keyOpen, const char* storeFile, const char* callFile) {
    return keyOpen && callFile != nullptr && storeFile != nullptr &&
           textEqualsIgnoreCase(storeFile, callFile);
}

bool copiesIniValue(bool readOnly, uint32_t count, uint32_t capacity,
                    const char* buffer, const char* defaultText) {
    if (readOnly || count == 0 || capacity < 2) return false;
    if (count >= capacity - 1) return false;
    // A null default is the profile functions' empty default.
    const char* fallback = defaultText != nullptr ? defaultText : "";
    return std::strcmp(buffer, fallback) != 0;
}

int32_t terminateRegistryText(char* buffer, uint32_t capacity,
                              uint32_t stored) {
    if (capacity == 0 || stored > capacity) return -1;
    const void* nul = std::memchr(buffer, '\0', stored);
    uint32_t length =
        nul != nullptr
            ? static_cast<uint32_t>(static_cast<const char*>(nul) - buffer)
            : stored;
    // Stored without a NUL and filling the whole buffer: the terminator
    // would cut the last character, so the value counts as too large.
    if (length >= capacity) return -1;
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}
