#pragma once

#include <cstdint>

// Reads one of the player's preferences with the private-profile functions'
// arguments, as the player's profile store does. The start-up language
// selection reads through it, so that its tests need no registry.
class PreferenceReader {
public:
    virtual ~PreferenceReader() = default;
    // The count of characters placed in `buffer` (NUL-terminated within
    // `capacity`), `defaultText` when nothing is stored.
    virtual uint32_t readString(const char* section, const char* key,
                                const char* defaultText, char* buffer,
                                uint32_t capacity, const char* iniFileName) = 0;
};
