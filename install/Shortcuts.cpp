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
#include "core/Handles.h"
#include "core/MessageBoxSink.h"
#include "core/MessageBoxes.h"
#include "core/PathJoin.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallFolders.h"
#include "install/InstallText.h"
#include "install/PayloadNames.h"
#include "lang/Keys.h"
#include "settings/InstallOptions.h"
#include "install/InstallChoices.h"

namespace {

void showLinkError(const LanguageCatalog* catalog, const char* key) {
    messageBoxes().show(nullptr, installText(catalog, key),
                        installText(catalog, KeyErrorMiscTitle), MB_OK);
}

// The link's bytes, as the shell link object lays them out, written to
// the file by us. Saving through the object's file interface would do the
// same, but under Wine every such save also starts the desktop's menu
// builder and waits for it: about 25 ms a link, 280 ms for the first, most
// of the whole stage. The shell is told of the new file as that save would.
HRESULT writeLinkFile(IShellLinkA* link, const char* linkPath,
                      ChangeRecorder* recorder) {
    // A path longer than the shell takes is refused, not cut: a cut path
    // would name another file.
    if (std::strlen(linkPath) >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    ComPtr<IPersistStream> persist;
    HRESULT result =
        link->QueryInterface(IID_IPersistStream, persist.putVoid());
    if (FAILED(result)) return result;
    ComPtr<IStream> stream;
    result = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (FAILED(result)) return result;
    result = persist->Save(stream.get(), TRUE);
    if (FAILED(result)) return result;
    STATSTG stat = {};
    result = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(result)) return result;
    HGLOBAL memory = nullptr;
    result = GetHGlobalFromStream(stream.get(), &memory);
    if (FAILED(result)) return result;
    const DWORD size = static_cast<DWORD>(stat.cbSize.QuadPart);
    KernelHandle file(CreateFileA(linkPath, GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());
    // The create itself tells whether a link was there: no second lookup.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    const BOOL wrote = WriteFile(file.get(), bytes, size, &written, nullptr);
    const DWORD error = GetLastError();
    GlobalUnlock(memory);
    if (!wrote || written != size) {
        file.reset();
        DeleteFileA(linkPath);
        return HRESULT_FROM_WIN32(wrote ? ERROR_WRITE_FAULT : error);
    }
    uint64_t stampSize = 0, stampTime = 0;
    if (recorder != nullptr && handleStamp(file.get(), &stampSize, &stampTime))
        recorder->linkWritten(linkPath, existed, stampSize, stampTime);
    file.reset();
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, linkPath, nullptr);
    return S_OK;
}

// The folder a target lies in ("C:\\" for a file in a root); false when
// the target names none or it does not fit.
bool folderOfTarget(const char* target, char (&folder)[MAX_PATH]) {
    const char* slash = std::strrchr(target, '\\');
    if (slash == nullptr) return false;
    size_t length = size_t(slash - target);
    if (length > 0 && target[length - 1] == ':') ++length;
    if (length >= sizeof folder) return false;
    std::memcpy(folder, target, length);
    folder[length] = '\0';
    return true;
}

HRESULT saveShortcut(const char* target, const char* linkPath,
                     const char* description, const LanguageCatalog* catalog,
                     ChangeRecorder* recorder) {
    ComPtr<IShellLinkA> link;
    HRESULT result =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IShellLinkA, link.putVoid());
    if (FAILED(result)) return result;
    if (FAILED(link->SetPath(target))) showLinkError(catalog, KeyErrorSetPath);
    if (FAILED(link->SetDescription(description)))
        showLinkError(catalog, KeyErrorSetDesc);
    // The program starts in its own folder, where it finds its files,
    // rather than wherever the shell happens to be.
    char folder[MAX_PATH];
    if (folderOfTarget(target, folder)) link->SetWorkingDirectory(folder);
    return writeLinkFile(link.get(), linkPath, recorder);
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
        // One apartment for every link of the stage: one per link would
        // start and end COM, and load the shell's libraries, each time.
        ComApartment apartment;
        if (choices_.shortcutMask & ShortcutStartMenu) programGroup();
        if (choices_.shortcutMask & ShortcutDesktop) desktop();
        if (choices_.shortcutMask & ShortcutQuickLaunch) quickLaunch();
    }

private:
    void link(const std::string& folder, const LinkRow& row) {
        createShortcut(joinPath(choices_.installDir, row.target).c_str(),
                       joinPath(folder, row.file).c_str(),
                       installText(choices_.catalog, row.descriptionKey),
                       choices_.catalog, choices_.recorder);
    }

    void internetLinks(const std::string& folder) {
        if (choices_.options != nullptr)
            choices_.options->createInstallLinks(folder.c_str(), notice_,
                                                 choices_.recorder);
    }

    bool folder(int csidl, std::string* path) {
        return installFolders().shellFolder(csidl, choices_.owner, path);
    }

    void programGroup() {
        std::string startMenu;
        if (!folder(CSIDL_STARTMENU, &startMenu)) return;
        const std::string group = joinPath(startMenu, ProgramGroupFolder);
        // An existing group is no failure: its links are written again.
        // The levels made below the start menu are the installation's.
        size_t first = 0;
        if (createDirectoryPath(group.c_str(), &first) ==
                DirectoryPathCreated &&
            group.size() > startMenu.size())
            recordFoldersCreated(choices_.recorder, group,
                                 std::max(first, startMenu.size()));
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
                       const char* description, const LanguageCatalog* catalog,
                       ChangeRecorder* recorder) {
    ComApartment apartment;
    return saveShortcut(target, linkPath, description, catalog, recorder);
}

void createShortcuts(const ShortcutChoices& choices) {
    ShortcutStage(choices).run();
}
