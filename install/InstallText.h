#pragma once

#include "lang/LanguageCatalog.h"

// A text of the installation for the user: the chosen language's, else
// English, else the key itself; an item without text is empty. Without a
// catalogue the key stands in.
// The box for a payload entry that cannot be read: the setup itself is
// damaged, which the catalogues have no words for, so it is fixed English
// like the start-up's damaged-package box. "%s" is the file's path.
constexpr char DamagedEntryText[] =
    "The setup's copy of %s is damaged and cannot be installed.\r"
    "Please download the installer again.";

inline const char* installText(const LanguageCatalog* catalog,
                               const char* key) {
    if (catalog == nullptr) return key;
    const char* text = catalog->lookup(key, true);
    return text != nullptr ? text : "";
}
