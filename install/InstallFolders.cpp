#include "install/InstallFolders.h"

#include <shlobj.h>

#include "core/NewFolder.h"
#include "core/PathJoin.h"
#include "install/PayloadNames.h"

bool SystemInstallFolders::systemDirectory(std::string* path) {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    path->assign(directory, length);
    return true;
}

bool SystemInstallFolders::shellFolder(int csidl, HWND owner,
                                       std::string* path) {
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

InstallFolders::~InstallFolders() = default;

bool InstallFolders::sharedSystemLibraryPath(std::string* path) {
    std::string system;
    if (!systemDirectory(&system)) return false;
    *path = joinPath(system, SharedSystemLibraryName);
    return true;
}

std::string InstallFolders::temporaryFolder() {
    return systemTemporaryFolder();
}
