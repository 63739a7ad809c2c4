#include "install/InstallFolders.h"

#include <objbase.h>
#include <shlobj.h>
#include <intshcut.h>

#include "core/ComApartment.h"
#include "core/ComPtr.h"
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

SystemInstallFolders::~SystemInstallFolders() {
    endShellWarmUp();
}

void SystemInstallFolders::startShellWarmUp() {
    if (warmUp_) return;
    warmUpEnds_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!warmUpEnds_) return;
    warmUp_.reset(
        CreateThread(nullptr, 0, warmUpThread, warmUpEnds_.get(), 0, nullptr));
}

void SystemInstallFolders::endShellWarmUp() {
    if (warmUp_) {
        SetEvent(warmUpEnds_.get());
        WaitForSingleObject(warmUp_.get(), INFINITE);
    }
    warmUp_.reset();
    warmUpEnds_.reset();
}

DWORD WINAPI SystemInstallFolders::warmUpThread(void* parameter) {
    HANDLE ends = parameter;
    ComApartment apartment;
    LPITEMIDLIST folder = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY,
                                             &folder)))
        CoTaskMemFree(folder);
    if (apartment.initialized()) {
        ComPtr<IUnknown> link;
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IUnknown, link.putVoid());
        ComPtr<IUnknown> internet;
        CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IUnknown, internet.putVoid());
    }
    // A thread with an apartment answers its messages while it waits.
    while (MsgWaitForMultipleObjects(1, &ends, FALSE, INFINITE, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    return 0;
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
