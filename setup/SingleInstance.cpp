#include "setup/SingleInstance.h"

#include <windows.h>

#include "core/Handles.h"

namespace {

// Creating a named object in the global namespace may be refused (a
// session without the privilege); the session's own namespace then serves.
HANDLE createMutexInEitherNamespace() {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, InstallationMutexGlobal);
    if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        mutex = CreateMutexA(nullptr, FALSE, InstallationMutexLocal);
    return mutex;
}

// The shared block, with this process's id left in it; empty when the
// system makes none.
KernelHandle publishOwner() {
    const DWORD size = sizeof(DWORD);
    HANDLE block =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                           size, InstallationOwnerGlobal);
    if (block == nullptr)
        block =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               size, InstallationOwnerLocal);
    KernelHandle held(block);
    if (!held) return held;
    void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, size);
    if (view == nullptr) return held;
    *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
    UnmapViewOfFile(view);
    return held;
}

// The process id the first copy left, or 0 when it has not yet.
DWORD readOwner() {
    KernelHandle block(
        OpenFileMappingA(FILE_MAP_READ, FALSE, InstallationOwnerGlobal));
    if (!block)
        block.reset(
            OpenFileMappingA(FILE_MAP_READ, FALSE, InstallationOwnerLocal));
    if (!block) return 0;
    void* view = MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, sizeof(DWORD));
    if (view == nullptr) return 0;
    DWORD owner = *static_cast<volatile DWORD*>(view);
    UnmapViewOfFile(view);
    return owner;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

// The owner's visible top-level window without an owner of its own: the
// wizard frame, or the box start-up shows before there is one.
BOOL CALLBACK findMainWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window) ||
        GetWindow(window, GW_OWNER) != nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool bringOwnerForward() {
    WindowSearch search{readOwner(), nullptr};
    if (search.process == 0 || search.process == GetCurrentProcessId())
        return false;
    EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return false;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    // A box the frame shows (a question while installing) is what the user
    // has to answer: it comes first.
    SetForegroundWindow(GetLastActivePopup(search.found));
    return true;
}

}  // namespace

InstallationClaim InstallationGuard::claim() {
    if (mutex_) return InstallationClaim::Claimed;
    HANDLE mutex = createMutexInEitherNamespace();
    // Without an answer from the system this copy cannot tell; it runs.
    if (mutex == nullptr) return InstallationClaim::Claimed;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Not kept: the holder's end must free the machine for the next.
        CloseHandle(mutex);
        return bringOwnerForward() ? InstallationClaim::OwnerShown
                                   : InstallationClaim::AnotherRunning;
    }
    mutex_.reset(mutex);
    ownerBlock_ = publishOwner();
    return InstallationClaim::Claimed;
}
