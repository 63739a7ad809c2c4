#include "install/Shortcuts.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "core/ComPtr.h"
#include "core/MessageBoxSink.h"
#include "core/MessageBoxes.h"
#include "core/PathJoin.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallFolders.h"
#include "install/InstallText.h"
#include "install/PayloadNames.h"
#include "lang/Keys.h"
#include "settings/InstallOptions.h"
#include "ui/InstallChoices.h"

namespace {

// COM for the calling thread around one link, ended again only when this
// call started it.
class ComApartment {
public:
    ComApartment() : result_(CoInitialize(nullptr)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

void showLinkError(const LanguageCatalog* catalog, const char* key) {
    messageBoxes().show(nullptr, installText(catalog, key),
                        installText(catalog, KeyErrorMiscTitle), MB_OK);
}

HRESULT saveShortcut(const char* target, const char* linkPath,
                     const char* description, const LanguageCatalog* catalog) {
    ComPtr<IShellLinkA> link;
    HRESULT result =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IShellLinkA, link.putVoid());
    if (FAILED(result)) return result;
    ComPtr<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, file.putVoid());
    if (FAILED(result)) return result;
    if (FAILED(link->SetPath(target))) showLinkError(catalog, KeyErrorSetPath);
    if (FAILED(link->SetDescription(description)))
        showLinkError(catalog, KeyErrorSetDesc);
    // A path longer than the shell takes is refused, not cut: a cut path
    // would name another file.
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    return file->Save(widePath, TRUE);
}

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
    explicit ShortcutStage(const ShortcutChoices& choices) : choices_(choices) {
        // The refused-address box of the internet links, without owner.
        notice_.sink = &defaultMessageBoxSink();
        notice_.text = installText(choices.catalog, KeyErrorSetPath);
        notice_.caption = installText(choices.catalog, KeyErrorMiscTitle);
    }

    void run() {
        if (choices_.shortcutMask & ShortcutStartMenu) programGroup();
        if (choices_.shortcutMask & ShortcutDesktop) desktop();
        if (choices_.shortcutMask & ShortcutQuickLaunch) quickLaunch();
    }

private:
    void link(const std::string& folder, const LinkRow& row) {
        createShortcut(joinPath(choices_.installDir, row.target).c_str(),
                       joinPath(folder, row.file).c_str(),
                       installText(choices_.catalog, row.descriptionKey),
                       choices_.catalog);
    }

    void internetLinks(const std::string& folder) {
        if (choices_.options != nullptr)
            choices_.options->createInstallLinks(folder.c_str(), notice_);
    }

    bool folder(int csidl, std::string* path) {
        return installFolders().shellFolder(csidl, choices_.owner, path);
    }

    void programGroup() {
        std::string startMenu;
        if (!folder(CSIDL_STARTMENU, &startMenu)) return;
        const std::string group = joinPath(startMenu, ProgramGroupFolder);
        // An existing group is no failure: its links are written again.
        createDirectoryPath(group.c_str(), nullptr);
        if (!directoryExists(group.c_str())) {
            HWND owner = choices_.owner;
            if (owner != nullptr) SetForegroundWindow(owner);
            messageBoxes().show(
                owner, installText(choices_.catalog, KeyScreen7StartMenuError),
                installText(choices_.catalog, KeyScreen7NonFatalError),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
            return;
        }
        link(group, {LinkPlayer, PlayerExecutable, KeyScreen7StartLyrenta});
        internetLinks(group);
        for (const LinkRow& row : GroupLinksAfterInternet) link(group, row);
    }

    void desktop() {
        std::string path;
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
    ShortcutNotice notice_;
};

}  // namespace

HRESULT createShortcut(const char* target, const char* linkPath,
                       const char* description,
                       const LanguageCatalog* catalog) {
    ComApartment apartment;
    return saveShortcut(target, linkPath, description, catalog);
}

void createShortcuts(const ShortcutChoices& choices) {
    ShortcutStage(choices).run();
}
