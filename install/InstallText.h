#pragma once

#include "lang/LanguageCatalog.h"

// A text of the installation for the user: the chosen language's, else
// English, else the key itself; an item without text is empty. Without a
// catalogue the key stands in.
inline const char* installText(const LanguageCatalog* catalog,
                               const char* key) {
    if (catalog == nullptr) return key;
    const char* text = catalog->lookup(key, true);
    return text != nullptr ? text : "";
}
