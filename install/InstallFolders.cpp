#include "install/InstallFolders.h"

#include <shlobj.h>

#include "core/PathJoin.h"
#include "install/PayloadNames.h"

namespace {

class SystemFolders : public InstallFolders {
public:
    bool systemDirectory(std::string* path) override {
        char directory[MAX_PATH];
        UINT length = GetSystemDirectoryA(directory, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return false;
        path->assign(directory, length);
        return true;
    }

    bool shellFolder(int csidl, HWND owner, std::string* path) override {
        LPITEMIDLIST folder = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(owner, csidl, &folder)) ||
            folder == nullptr)
            return false;
        char buffer[MAX_PATH];
        bool found = SHGetPathFromIDListA(folder, buffer) != FALSE;
        // The identifier comes from the shell's allocator.
        CoTaskMemFree(folder);
        if (found) path->assign(buffer);
        return found;
    }
};

SystemFolders systemFolders;
InstallFolders* current = &systemFolders;

}  // namespace

InstallFolders::~InstallFolders() = default;

bool InstallFolders::sharedSystemLibraryPath(std::string* path) {
    std::string system;
    if (!systemDirectory(&system)) return false;
    *path = joinPath(system, SharedSystemLibraryName);
    return true;
}

InstallFolders& installFolders() {
    return *current;
}

InstallFolders* setInstallFolders(InstallFolders* replacement) {
    InstallFolders* previous = current;
    current = replacement != nullptr ? replacement : &systemFolders;
    return previous;
}
