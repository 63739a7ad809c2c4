#include "core/DeleteTree.h"

#include <windows.h>

#include <string>

#include "core/Handles.h"
#include "core/PathJoin.h"

namespace {

bool isDotEntry(const char* name) {
    return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0;
}

// Removes one entry of the listing: a subdirectory with its contents, or a
// file.
int removeEntry(const std::string& path, const WIN32_FIND_DATAA& found,
                bool continueOnError) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return deleteTree(path.c_str(), continueOnError);
    return DeleteFileA(path.c_str()) ? DeleteTreeDone : DeleteTreeFileFailed;
}

}  // namespace

int deleteTree(const char* directory, bool continueOnError) {
    // An empty path would list the current directory and empty it.
    if (directory == nullptr || directory[0] == '\0')
        return DeleteTreeCannotList;
    const std::string root = directory;
    {
        WIN32_FIND_DATAA found;
        FindHandle listing(FindFirstFileA(joinPath(root, "*").c_str(), &found));
        if (!listing) return DeleteTreeCannotList;
        // Every entry is attempted in continue mode, so one locked file does
        // not leave the rest of the tree behind.
        do {
            if (isDotEntry(found.cFileName)) continue;
            int result = removeEntry(joinPath(root, found.cFileName), found,
                                     continueOnError);
            if (result != DeleteTreeDone && !continueOnError) return result;
        } while (FindNextFileA(listing.get(), &found));
    }
    return RemoveDirectoryA(root.c_str()) ? DeleteTreeDone
                                          : DeleteTreeDirectoryFailed;
}
