#include "ui/HelpCopy.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ByteStream.h"
#include "core/PathJoin.h"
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

class SystemHelpCopyPlace : public HelpCopyPlace {
public:
    std::string folder() override {
        char temp[HelpDirectoryCapacity];
        DWORD length = GetTempPathA(HelpDirectoryCapacity, temp);
        if (length == 0 || length >= HelpDirectoryCapacity) return {};
        return std::string(temp, length);
    }
    unsigned nextName() override {
        // The C library's generator gives 15 bits a call.
        return ((unsigned(std::rand()) << 15) ^ unsigned(std::rand())) &
               NameMask;
    }
};

SystemHelpCopyPlace systemPlace;
HelpCopyPlace* currentPlace = &systemPlace;

// A new directory in the place's folder, ending in a backslash, or empty.
// CreateDirectory refuses a directory that exists, so the copy is always in
// one this call made; a name already taken is passed over for the next.
std::string createCopyDirectory() {
    const std::string folder = currentPlace->folder();
    if (folder.empty()) return {};
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, HelpDirectoryFormat,
                      currentPlace->nextName() & NameMask);
        const std::string directory = joinPath(folder, name);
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

HelpCopyPlace::~HelpCopyPlace() = default;

HelpCopyPlace* setHelpCopyPlace(HelpCopyPlace* replacement) {
    HelpCopyPlace* previous = currentPlace;
    currentPlace = replacement != nullptr ? replacement : &systemPlace;
    return previous;
}

std::string makeHelpCopy(const SetupContext& context) {
    const std::string directory = createCopyDirectory();
    if (directory.empty()) return directory;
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
    if (package != nullptr && catalog != nullptr) {
        const std::string page = catalog->helpPath(EntryHelpPageTemplate);
        package->extractEntryToFile(joinPath(directory, HelpPageFile).c_str(),
                                    page.c_str());
    }
    return directory;
}
