/*
 * Forwards each preference read unchanged to the profile store, whose count and buffer contents
 * are the answer; the store must outlive the reader.
 */
#include "settings/PlayerProfileReader.h"

#include "settings/ProfileStore.h"

uint32_t PlayerProfileReader::readString(const char* section, const char* key,
                                         const char* defaultText, char* buffer,
                                         uint32_t capacity,
                                         const char* iniFileName) {
    return store_.readString(section, key, defaultText, buffer, capacity,
                                    iniFileName);
}
