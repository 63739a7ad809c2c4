#include "ui/DeleteTree.h"

#include <windows.h>

#include <string>

namespace {

std::string joinPath(const std::string& directory, const char* name) {
    std::string path = directory;
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + name;
}

// Closes a directory listing on every way out of the walk.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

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
    const std::string root = directory != nullptr ? directory : "";
    {
        WIN32_FIND_DATAA found;
        FindHandle listing(FindFirstFileA(joinPath(root, "*").c_str(), &found));
        if (!listing.valid()) return DeleteTreeCannotList;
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
