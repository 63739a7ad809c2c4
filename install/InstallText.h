#pragma once

#include "lang/LanguageCatalog.h"

// The box for a payload entry that cannot be read: the setup itself is
// damaged, which the catalogues have no words for, so it is fixed English
// like the start-up's damaged-package box. "%s" is the file's path.
inline constexpr char DamagedEntryText[] =
    "The setup's copy of %s is damaged and cannot be installed.\r"
    "Please download the installer again.";
