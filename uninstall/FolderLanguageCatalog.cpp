/*
 * Builds a language catalogue from the language files in a folder. The constructor parses each
 * file only to register its languages with the file's path; loadTranslation looks a name up, reads
 * that file again and passes its bytes to adoptTranslation.
 */
#include "uninstall/FolderLanguageCatalog.h"

#include <windows.h>

#include <memory>
#include <new>

#include "core/ByteStream.h"
#include "install/InstallRecordFile.h"
#include "lang/PackageLanguageCatalog.h"
#include "xml/XmlDocument.h"

FolderLanguageCatalog::FolderLanguageCatalog(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!isLanguageFileName(found.cFileName)) continue;
        std::string path = folder + "\\" + found.cFileName;
        std::string bytes;
        // A file that cannot be read or parsed is passed over; the others are still taken.
        if (!readWholeFile(path, &bytes)) continue;
        ByteStream stream;
        stream.attachMemory(reinterpret_cast<uint8_t*>(&bytes[0]),
                            uint32_t(bytes.size()), nullptr);
        std::unique_ptr<XmlDocument> document(new (std::nothrow) XmlDocument);
        // Leaves the loop, not the constructor, so that the search handle is still closed.
        if (!document) break;
        int32_t line = 0;
        if (document->load(stream, &line) != 0) continue;
        addLanguagesOf(path.c_str(), *document, nullptr);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

FolderLanguageCatalog::~FolderLanguageCatalog() = default;

int FolderLanguageCatalog::loadTranslation(
    const char* name, const XmlElement** translation,
    std::unique_ptr<XmlDocument>* document) {
    int index = findLanguage(name);
    if (index < 0) return TranslationUnknownLanguage;
    std::unique_ptr<std::string> bytes(new (std::nothrow) std::string);
    if (!bytes ||
        !readWholeFile(languages_.pairAt(index)->first.c_str(), bytes.get()))
        return TranslationUnreadable;
    ByteStream stream;
    stream.attachMemory(reinterpret_cast<uint8_t*>(&(*bytes)[0]),
                        uint32_t(bytes->size()), nullptr);
    int result = adoptTranslation(name, stream, translation, document);
    // The stream was given the address of these bytes: moving the pointer into contents_ leaves
    // them in place, while after a failure they are freed on return.
    if (result == TranslationLoaded) contents_.push_back(std::move(bytes));
    return result;
}
