/*
 * Writes shell links, either one for a caller or the whole set a shortcut mask asks for.
 * createShortcuts runs a ShortcutStage, which finds each shell folder, makes a new link object per
 * shortcut and hands it to saveShortcut; createShortcut takes the same way with a COM apartment of
 * its own. A part of the stage that cannot find its folder is left out, and a link that fails is
 * dropped, so the remaining ones are still tried.
 */
#include "install/Shortcuts.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ChangeRecorder.h"
#include "core/ComApartment.h"
#include "core/ComPtr.h"
#include "core/MessageBoxes.h"
#include "core/PersistFile.h"
#include "core/PathJoin.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallFolders.h"
#include "install/InstallServices.h"
#include "install/InstallText.h"
#include "install/PayloadNames.h"
#include "lang/Keys.h"
#include "settings/InstallOptions.h"
#include "install/InstallChoices.h"

namespace {

// The box has no owner window, as saveShortcut is given none. Nothing is returned: the save goes
// on after the box closes.
void showLinkError(MessageBoxes& boxes, const LanguageCatalog* catalog,
                   const char* key) {
    boxes.show(nullptr, catalogText(catalog, key),
               catalogText(catalog, KeyErrorMiscTitle), MB_OK);
}

// The folder a target lies in ("C:\\" for a file in a root); false when
// the target names none or it does not fit.
bool folderOfTarget(const char* target, char (&folder)[MAX_PATH]) {
    const char* slash = std::strrchr(target, '\\');
    if (slash == nullptr) return false;
    size_t length = size_t(slash - target);
    // A root keeps its backslash, because "C:" alone means the current directory of that drive.
    // For "C:\a.exe" the length grows from 2 to 3, giving "C:\"; for "C:\App\a.exe" it stays 6,
    // giving "C:\App".
    if (length > 0 && target[length - 1] == ':') ++length;
    // The array is passed by reference, so sizeof is MAX_PATH and not a pointer's size. An equal
    // length is refused too: the NUL needs the last place.
    if (length >= sizeof folder) return false;
    std::memcpy(folder, target, length);
    folder[length] = '\0';
    return true;
}

// Both names are relative: `file` is joined to the folder the link goes to, `target` to the
// installation directory.
struct LinkRow {
    const char* file;
    const char* target;
    const char* descriptionKey;
};

constexpr LinkRow GroupLinksAfterInternet[] = {
    {LinkReadme, ReadmeFile, KeyScreen7LyrentaReadme},
    {LinkWhatsNew, WhatsNewFile, KeyScreen7LyrentaWhatsNew},
    {LinkLicense, LicenseFile, KeyScreen7LyrentaLicense},
    {LinkHotkeys, HotkeysFile, KeyScreen7LyrentaHotkeys},
    {LinkCommandLine, CommandLineFile, KeyScreen7LyrentaCommandLine},
    {LinkUninstall, UninstallExecutable, KeyScreen7LyrentaUninstall},
};

class ShortcutStage {
public:
    // `services` is dereferenced here and must not be null. The choices are held by reference and
    // must outlive the stage.
    explicit ShortcutStage(const ShortcutChoices& choices)
        : choices_(choices), services_(*choices.services) {
        // The refused-address box of the internet links, without owner.
        notice_.boxes = services_.boxes;
        notice_.text = catalogText(choices.catalog, KeyErrorSetPath);
        notice_.caption = catalogText(choices.catalog, KeyErrorMiscTitle);
    }

    void run() {
        // One apartment for every link of the stage: one per link would
        // start and end COM, and load the shell's libraries, each time.
        ComApartment apartment;
        // The bits are independent, and each part returns on its own failure, so a missing start
        // menu does not cost the desktop link.
        if (choices_.shortcutMask & ShortcutStartMenu) programGroup();
        if (choices_.shortcutMask & ShortcutDesktop) desktop();
        if (choices_.shortcutMask & ShortcutQuickLaunch) quickLaunch();
    }

private:
    void link(const std::string& folder, const LinkRow& row) {
        // Local to this call, so the object is released before the apartment in run() ends.
        ComPtr<IShellLinkA> shellLink;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr,
                                    CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    shellLink.putVoid())))
            return;
        // The result is dropped on purpose of the stage's flow: one failed link does not stop the
        // next. The joined paths are temporaries that live until this call returns.
        saveShortcut(shellLink.get(),
                     joinPath(choices_.installDir, row.target).c_str(),
                     joinPath(folder, row.file).c_str(),
                     catalogText(choices_.catalog, row.descriptionKey),
                     choices_.catalog, *services_.boxes, choices_.recorder);
    }

    void internetLinks(const std::string& folder) {
        if (choices_.options != nullptr)
            choices_.options->createInstallLinks(folder.c_str(), notice_,
                                                 choices_.recorder);
    }

    bool folder(int csidl, std::string* path) {
        return services_.folders->shellFolder(csidl, choices_.owner, path);
    }

    void programGroup() {
        std::string startMenu;
        if (!folder(CSIDL_STARTMENU, &startMenu)) return;
        const std::string group = joinPath(startMenu, ProgramGroupFolder);
        // An existing group is no failure: its links are written again.
        // The levels made below the start menu are the installation's.
        size_t first = 0;
        // Recording starts no earlier than the end of the start menu's path, even if that folder
        // itself had to be made. The size test leaves out a group path with no level below it.
        if (createDirectoryPath(group.c_str(), &first) ==
                DirectoryPathCreated &&
            group.size() > startMenu.size())
            recordFoldersCreated(choices_.recorder, group,
                                 std::max(first, startMenu.size()));
        // Judged by whether the folder is there now, not by the answer above, which differs for a
        // group that already existed.
        if (!directoryExists(group.c_str())) {
            HWND owner = choices_.owner;
            // Windows may refuse to change the foreground window; MB_SETFOREGROUND on the box asks
            // once more.
            if (owner != nullptr) SetForegroundWindow(owner);
            services_.boxes->show(
                owner, catalogText(choices_.catalog, KeyScreen7StartMenuError),
                catalogText(choices_.catalog, KeyScreen7NonFatalError),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
            return;
        }
        link(group, {LinkPlayer, PlayerExecutable, KeyScreen7StartLyrenta});
        internetLinks(group);
        for (const LinkRow& row : GroupLinksAfterInternet) link(group, row);
    }

    void desktop() {
        std::string path;
        // CSIDL_DESKTOPDIRECTORY is the desktop's folder on disk, unlike the virtual
        // CSIDL_DESKTOP, so link files can be saved in it.
        if (!folder(CSIDL_DESKTOPDIRECTORY, &path)) return;
        link(path, {LinkStartPlayer, PlayerExecutable, KeyScreen7StartLyrenta});
        internetLinks(path);
    }

    void quickLaunch() {
        std::string appData;
        if (!folder(CSIDL_APPDATA, &appData)) return;
        // The bar's folder is the shell's to make: without it, no link.
        link(joinPath(appData, QuickLaunchFolder),
             {LinkStartPlayer, PlayerExecutable, KeyScreen7MediaPlayer});
    }

    const ShortcutChoices& choices_;
    const InstallServices& services_;
    // Filled once by the constructor and used for the internet links of both the group and the
    // desktop.
    ShortcutNotice notice_;
};

}  // namespace

// The result is that of the save alone. A refused target or description shows a box, a refused
// working directory passes without one, and the link object stays the caller's to release.
HRESULT saveShortcut(IShellLinkA* link, const char* target,
                     const char* linkPath, const char* description,
                     const LanguageCatalog* catalog, MessageBoxes& boxes,
                     ChangeRecorder* recorder) {
    if (FAILED(link->SetPath(target)))
        showLinkError(boxes, catalog, KeyErrorSetPath);
    if (FAILED(link->SetDescription(description)))
        showLinkError(boxes, catalog, KeyErrorSetDesc);
    // The program starts in its own folder, where it finds its files,
    // rather than wherever the shell happens to be.
    char folder[MAX_PATH];
    // `folder` is uninitialised when this answers false, so it is read only on success; the link
    // is then saved without a working directory.
    if (folderOfTarget(target, folder)) link->SetWorkingDirectory(folder);
    return saveToFile(link, linkPath, recorder);
}

HRESULT createShortcut(const char* target, const char* linkPath,
                       const char* description, const LanguageCatalog* catalog,
                       MessageBoxes& boxes, ChangeRecorder* recorder) {
    // Declared before the link, so it is destroyed after it: the object must be released while COM
    // is still running.
    ComApartment apartment;
    ComPtr<IShellLinkA> link;
    HRESULT result =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IShellLinkA, link.putVoid());
    // No box is shown when the link object cannot be made; the caller learns it from the result
    // alone.
    if (FAILED(result)) return result;
    return saveShortcut(link.get(), target, linkPath, description, catalog,
                        boxes, recorder);
}

void createShortcuts(const ShortcutChoices& choices) {
    ShortcutStage(choices).run();
}
