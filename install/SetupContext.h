#pragma once

#include <windows.h>

#include <string>

#include "install/InstallServices.h"
#include "lang/LanguageCatalog.h"

class InstallOptions;
class InstallWorkerThread;
class PackageArchive;
class ProfileStore;
class RandomNumbers;
class Shell;
class SystemRestart;

// Start-up's check of its package, which may still run while the wizard is
// made: true when the package is whole; false when it is not, and start-up
// has told so.
class PackageCheck {
public:
    virtual ~PackageCheck() = default;
    virtual bool whole() = 0;
};

// What start-up makes before the wizard exists and hands to the frame, every
// page and the finishing actions (or to the unattended installation): the
// instance the pages are created from, the one package, the install options and
// the translation catalogue, and the system's services the wizard reaches
// beyond them. Nothing of it is found process-wide: GUI tests build one of
// their own with fakes.
struct SetupContext {
    HINSTANCE instance = nullptr;
    PackageArchive* package = nullptr;
    InstallOptions* options = nullptr;
    LanguageCatalog* catalog = nullptr;
    // Folders, boxes, log and trace: the wizard's and its worker's.
    InstallServices install;
    // The progress page's installations, made with the wizard.
    InstallWorkerThread* worker = nullptr;
    // The desktop: the shell's "open", the browser, the folder browser.
    Shell* shell = nullptr;  // never null in a wizard
    // The player's preferences, read at start-up and by the installation.
    ProfileStore* profile = nullptr;  // never null in a wizard
    // The restart the finished actions may ask for.
    SystemRestart* restart = nullptr;  // never null in a wizard
    // The numbers the wizard's new folders are named with.
    RandomNumbers* numbers = nullptr;  // never null in a wizard
    // The full path of the "/LOG=" file being written; empty without one.
    // No installation folder may hold it.
    std::string logFile;
    // The package's check while the wizard is made: the frame asks it before
    // it first shows itself. Null: the package was checked before.
    PackageCheck* packageCheck = nullptr;
    // Fills the record's installDir with the folder the destination page
    // first offers, when start-up left that to the page (the shell that
    // names the system's folders then loads only when the page is first
    // shown). Null: start-up has filled it.
    void (*offerInstallDir)(const SetupContext& context, char* path,
                            size_t capacity) = nullptr;
};
