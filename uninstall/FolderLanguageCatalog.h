#pragma once

#include <string>

#include "lang/LanguageCatalog.h"

// The installed catalogues: the ".lng" files of the installation's language
// folder, read from disk. The uninstaller speaks the language the player
// was installed in; a file that does not parse offers no language and is
// passed over without a box (there is nobody to fix it for).
class FolderLanguageCatalog : public LanguageCatalog {
public:
    explicit FolderLanguageCatalog(const std::string& folder);
};
