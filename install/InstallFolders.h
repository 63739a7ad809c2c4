#pragma once

#include <windows.h>

#include <string>

#include "core/Handles.h"

// The folders outside the destination that the installation writes into:
// the Windows system directory (the shared system library) and the user's
// shell folders (start menu, desktop, application data). Every step asks
// the folders it is handed, so that a test can point them at scratch
// folders and never touch the real ones.
class InstallFolders {
public:
    virtual ~InstallFolders();
    // The system directory, without a trailing "\"; false when unknown.
    virtual bool systemDirectory(std::string* path) = 0;
    // The shell folder `csidl` (CSIDL_STARTMENU, CSIDL_DESKTOPDIRECTORY,
    // CSIDL_APPDATA) for `owner`; false when it cannot be found or has no
    // path.
    virtual bool shellFolder(int csidl, HWND owner, std::string* path) = 0;
    // Where the shared system library is installed: the system directory
    // joined with its name. A test stands in another name: a file named
    // like a library the process has loaded may answer as that library.
    virtual bool sharedSystemLibraryPath(std::string* path);
    // The temporary-files folder, ending in a backslash, that the wizard's
    // own new folders are made in (the help copy, the post-install
    // program); empty when unknown. The system's unless a test stands in a
    // scratch folder.
    virtual std::string temporaryFolder();

    // The shell is slow the first time a process asks it for a folder or
    // makes a link object: it loads its libraries and sets itself up. The
    // installation starts that here before it extracts its files, so that
    // it runs beside them, and ends it once its links are written. Nothing
    // for folders that are not the shell's (a test's).
    virtual void startShellWarmUp() {}
    virtual void endShellWarmUp() {}
};

// The system's own folders. The warm-up asks the shell for a folder and
// makes one link object of each kind the shortcut stage uses, on a thread
// in its own apartment, which it keeps until the warm-up ends: COM would
// otherwise unload the libraries again with that apartment.
class SystemInstallFolders : public InstallFolders {
public:
    ~SystemInstallFolders() override;
    bool systemDirectory(std::string* path) override;
    bool shellFolder(int csidl, HWND owner, std::string* path) override;
    void startShellWarmUp() override;
    void endShellWarmUp() override;

private:
    static DWORD WINAPI warmUpThread(void* parameter);

    KernelHandle warmUp_;
    KernelHandle warmUpEnds_;
};
