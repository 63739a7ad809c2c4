#pragma once

#include "lang/LanguageSelection.h"

// The start-up selection's reader on Windows: the player's profile store.
class PlayerProfileReader : public PreferenceReader {
public:
    uint32_t readString(const char* section, const char* key,
                        const char* defaultText, char* buffer,
                        uint32_t capacity, const char* iniFileName) override;
};
