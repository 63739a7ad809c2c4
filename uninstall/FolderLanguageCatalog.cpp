#include "uninstall/FolderLanguageCatalog.h"

#include <windows.h>

#include <memory>
#include <new>

#include "core/ByteStream.h"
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
        ByteStream stream;
        if (!stream.openFile(path.c_str(), StreamFlagsReadShared)) continue;
        std::unique_ptr<XmlDocument> document(new (std::nothrow) XmlDocument);
        if (!document) break;
        int32_t line = 0;
        if (document->load(stream, &line) != 0) continue;
        addLanguagesOf(path.c_str(), *document, nullptr);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
