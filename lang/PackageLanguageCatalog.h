#pragma once

#include "lang/LanguageCatalog.h"
#include "lang/LanguageDiscoveryObserver.h"

class PackageArchive;

// The installer's catalogue: its languages are those of the package's
// language files, and every translation is read from the package afresh.
class PackageLanguageCatalog : public LanguageCatalog {
public:
    // Discovers the languages of every ".lng" entry in package order. A file
    // that does not parse is shown in one box through `boxes` and offers no
    // language; of two files defining one language the earlier wins. No
    // translation is loaded yet. The archive must outlive the catalogue.
    explicit PackageLanguageCatalog(
        PackageArchive& archive, MessageBoxes& boxes,
        LanguageDiscoveryObserver* observer = nullptr);
    ~PackageLanguageCatalog() override;

    // Loads the language's entry (exact name) from the package.
    int loadTranslation(const char* name, const XmlElement** translation,
                        std::unique_ptr<XmlDocument>* document) override;

private:
    void discover(MessageBoxes& boxes, LanguageDiscoveryObserver* observer);

    PackageArchive& archive_;
};

// Whether an entry name ends in ".lng", without regard to case.
bool isLanguageFileName(const char* name);
