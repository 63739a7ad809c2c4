#include "ui/HelpCopy.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ByteStream.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "package/PackageArchive.h"
#include "ui/SetupContext.h"
#include "ui/WizardNames.h"

namespace {

constexpr DWORD HelpDirectoryCapacity = 388;
// A name already taken is passed over for another; a few tries are plenty
// for a million names.
constexpr int NameAttempts = 16;
constexpr unsigned NameMask = 0xFFFFF;

unsigned randomName() {
    // The C library's generator gives 15 bits a call.
    return ((unsigned(std::rand()) << 15) ^ unsigned(std::rand())) & NameMask;
}

// A new directory in the temporary directory, ending in a backslash, or
// empty. An existing directory is never taken over: the frame deletes the
// copy later, and must not delete what it did not make.
std::string createCopyDirectory() {
    char temp[HelpDirectoryCapacity];
    DWORD length = GetTempPathA(HelpDirectoryCapacity, temp);
    if (length == 0 || length >= HelpDirectoryCapacity) return {};
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, HelpDirectoryFormat, randomName());
        std::string directory = std::string(temp, length) + name;
        if (directory.size() + 1 >= HelpDirectoryCapacity) return {};
        if (CreateDirectoryA(directory.c_str(), nullptr))
            return directory + '\\';
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

void writeTextFile(const std::string& path, const char* text) {
    ByteStream file;
    if (!file.openFile(path.c_str(), StreamFlagsExtract)) return;
    uint32_t done = 0;
    file.write(text, uint32_t(std::strlen(text)), &done);
    file.close();
}

}  // namespace

std::string makeHelpCopy() {
    const std::string directory = createCopyDirectory();
    if (directory.empty()) return directory;
    CreateDirectoryA((directory + HelpSubdirectory).c_str(), nullptr);
    CreateDirectoryA((directory + HelpImagesSubdirectory).c_str(), nullptr);

    PackageArchive* package = setupContext().package;
    const LanguageCatalog* catalog = setupContext().catalog;
    if (package != nullptr)
        package->extractEntryToFile((directory + HelpLogoFile).c_str(),
                                    EntryHelpLogo);
    writeTextFile(directory + HelpIndexFile, uiText(KeyHtmlHelp));
    if (package != nullptr && catalog != nullptr) {
        const std::string page = catalog->helpPath(EntryHelpPageTemplate);
        package->extractEntryToFile((directory + HelpPageFile).c_str(),
                                    page.c_str());
    }
    return directory;
}
