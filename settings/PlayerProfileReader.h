#pragma once

#include "settings/PreferenceReader.h"

class ProfileStore;

// The start-up selection's reader on Windows: a profile store, the player's
// own at start-up.
class PlayerProfileReader : public PreferenceReader {
public:
    explicit PlayerProfileReader(ProfileStore& store) : store_(store) {}

    uint32_t readString(const char* section, const char* key,
                        const char* defaultText, char* buffer,
                        uint32_t capacity, const char* iniFileName) override;

private:
    ProfileStore& store_;
};
