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

namespace {

// How long the end of the warm-up waits for its thread.
constexpr DWORD WarmUpEndLimitMs = 5000;

}  // namespace

SystemInstallFolders::~SystemInstallFolders() {
    endShellWarmUp();
}

void SystemInstallFolders::startShellWarmUp() {
    if (warmUp_) return;
    warmUpEnds_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The thread holds an event of its own: one left behind by a bounded
    // end below still finds it once the shell answers.
    HANDLE ends = nullptr;
    if (!warmUpEnds_ || !DuplicateHandle(GetCurrentProcess(), warmUpEnds_.get(),
                                         GetCurrentProcess(), &ends, 0, FALSE,
                                         DUPLICATE_SAME_ACCESS))
        return;
    warmUp_.reset(CreateThread(nullptr, 0, warmUpThread, ends, 0, nullptr));
    if (!warmUp_) CloseHandle(ends);
}

void SystemInstallFolders::endShellWarmUp() {
    if (warmUp_) {
        SetEvent(warmUpEnds_.get());
        // Joined, so that the process never ends inside its COM calls; but
        // a shell that does not answer (a folder on a share out of reach)
        // holds no run that stopped before its links up for long.
        WaitForSingleObject(warmUp_.get(), WarmUpEndLimitMs);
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
    CloseHandle(ends);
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
