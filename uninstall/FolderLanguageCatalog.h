#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lang/LanguageCatalog.h"

// The installed catalogues: the ".lng" files of the installation's language
// folder, read from disk. The uninstaller speaks the language the player
// was installed in; a file that does not parse offers no language and is
// passed over without a box (there is nobody to fix it for).
//
// Each translation is read into memory whole: a document over the file
// itself would hold it open, and the uninstaller removes these very files
// while it still shows their texts.
class FolderLanguageCatalog : public LanguageCatalog {
public:
    explicit FolderLanguageCatalog(const std::string& folder);
    ~FolderLanguageCatalog() override;

    int loadTranslation(const char* name, const XmlElement** translation,
                        std::unique_ptr<XmlDocument>* document) override;

private:
    // The bytes the loaded documents read from; they live as long as the
    // catalogue.
    std::vector<std::unique_ptr<std::string>> contents_;
};
