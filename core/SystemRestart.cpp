#include "core/SystemRestart.h"

#include <windows.h>

#include "core/Handles.h"

SystemRestart::~SystemRestart() = default;

bool SystemRestartRequest::restart() {
    // Whether the privilege could be enabled is not looked at: the restart
    // request itself says whether it was accepted.
    HANDLE raw = nullptr;
    if (OpenProcessToken(GetCurrentProcess(),
                         TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
        KernelHandle token(raw);
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME,
                              &privileges.Privileges[0].Luid);
        AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr,
                              nullptr);
    }
    return ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION |
                                         SHTDN_REASON_FLAG_PLANNED) != 0;
}
