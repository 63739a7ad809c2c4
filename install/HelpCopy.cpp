/*
 * Builds the help as loose files on disk from two sources: the logo and page come out of the
 * package, while the index is text held by the catalogue. The folders come first, then the files,
 * and no step after the first folder checks the one before.
 */
#include "install/HelpCopy.h"

#include <windows.h>

#include <cstring>

#include "core/ByteStream.h"
#include "core/NewFolder.h"
#include "core/PathJoin.h"
#include "install/FinishingNames.h"
#include "install/InstallFolders.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "package/PackageArchive.h"
#include "package/WizardEntries.h"

namespace {

// The temporary folder and the copy's directory in it stay below this.
constexpr size_t HelpDirectoryCapacity = 388;

// Writes the text without its terminating zero; `text` must not be null, as strlen reads it.
void writeTextFile(const std::string& path, const char* text) {
    ByteStream file;
    if (!file.openFile(path.c_str(), StreamFlagsExtract)) return;
    uint32_t done = 0;
    file.write(text, uint32_t(std::strlen(text)), &done);
    file.close();
}

}  // namespace

std::string makeHelpCopy(const SetupContext& context) {
    const std::string directory = makeNewFolder(
        context.install.folders->temporaryFolder(), HelpDirectoryFormat,
        *context.numbers, HelpDirectoryCapacity);
    if (directory.empty()) return directory;
    // Creating a file does not create its parent folders on Windows, so both subfolders precede
    // the files.
    CreateDirectoryA(joinPath(directory, HelpSubdirectory).c_str(), nullptr);
    CreateDirectoryA(joinPath(directory, HelpImagesSubdirectory).c_str(),
                     nullptr);

    PackageArchive* package = context.package;
    const LanguageCatalog* catalog = context.catalog;
    if (package != nullptr)
        package->extractEntryToFile(joinPath(directory, HelpLogoFile).c_str(),
                                    EntryHelpLogo);
    writeTextFile(joinPath(directory, HelpIndexFile),
                  catalogText(catalog, KeyHtmlHelp));
    // The catalogue supplies the page's entry name, so a package alone is not enough here.
    if (package != nullptr && catalog != nullptr) {
        const std::string page = catalog->helpPath(EntryHelpPageTemplate);
        package->extractEntryToFile(joinPath(directory, HelpPageFile).c_str(),
                                    page.c_str());
    }
    return directory;
}
