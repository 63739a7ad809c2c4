#pragma once

#include <windows.h>

#include <string>

// The folders outside the destination that the installation writes into:
// the Windows system directory (the shared system library) and the user's
// shell folders (start menu, desktop, application data). Every step asks
// installFolders(), so that a test can point them at scratch folders and
// never touch the real ones.
class InstallFolders {
public:
    virtual ~InstallFolders();
    // The system directory, without a trailing "\"; false when unknown.
    virtual bool systemDirectory(std::string* path) = 0;
    // The shell folder `csidl` (CSIDL_STARTMENU, CSIDL_DESKTOPDIRECTORY,
    // CSIDL_APPDATA) for `owner`; false when it cannot be found or has no
    // path.
    virtual bool shellFolder(int csidl, HWND owner, std::string* path) = 0;
};

// The process-wide folders: the system's own unless a test set others.
InstallFolders& installFolders();
// Puts `replacement` in place (null restores the system's); returns the
// one that was in place. The replacement is not owned.
InstallFolders* setInstallFolders(InstallFolders* replacement);
