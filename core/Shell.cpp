/*
 * Passes requests to the Windows shell and turns its differing success results into plain bools.
 * Most methods wrap a single call and keep no state. The folder browser also needs COM and the
 * shell's allocator, so its locals are declared in dependency order: on every return the item
 * lists are freed first, then the allocator is released, and the apartment goes last.
 */
#include "core/Shell.h"

#include <shlobj.h>

#include "core/ComApartment.h"
#include "core/ComPtr.h"

Shell::~Shell() = default;

bool SystemShell::execute(HWND owner, const char* verb, const char* file,
                          const char* parameters, const char* directory,
                          int show) {
    HINSTANCE result =
        ShellExecuteA(owner, verb, file, parameters, directory, show);
    // Values above 32 mean success (the result is not a real instance).
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool SystemShell::executeEx(SHELLEXECUTEINFOA* info) {
    return ShellExecuteExA(info) != FALSE;
}

bool SystemShell::programFilesFolder(char* path) {
    return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr,
                                      SHGFP_TYPE_CURRENT, path));
}

namespace {

// Frees an item list through the shell's allocator.
class ItemList {
public:
    ItemList(IMalloc* allocator, LPITEMIDLIST list)
        : allocator_(allocator), list_(list) {}
    ~ItemList() {
        if (list_ != nullptr) allocator_->Free(list_);
    }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    LPITEMIDLIST get() const { return list_; }

private:
    IMalloc* allocator_;
    LPITEMIDLIST list_;
};

}  // namespace

bool SystemShell::browseForFolder(HWND owner, const char* title, char* path) {
    ComApartment apartment;
    ComPtr<IMalloc> allocator;
    if (FAILED(SHGetMalloc(allocator.put()))) return false;
    LPITEMIDLIST rootList = nullptr;
    // Without this list the root stays null, which the browser takes as the desktop, so the user
    // can still choose a folder.
    if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &rootList)))
        rootList = nullptr;
    ItemList root(allocator.get(), rootList);

    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pidlRoot = root.get();
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    ItemList chosen(allocator.get(), SHBrowseForFolderA(&info));
    // Null when the user cancels; `path` is then left unwritten.
    if (chosen.get() == nullptr) return false;
    return SHGetPathFromIDListA(chosen.get(), path) != FALSE;
}
