#include <windows.h>

// The shortcut interfaces are declared with the COM macros of these two.
#include <objbase.h>
#include <objidl.h>
#include <intshcut.h>

#include "core/ComApartment.h"
#include "core/ComPtr.h"
#include "core/MessageBoxSink.h"
#include "core/ChangeRecorder.h"
#include "settings/InstallOptions.h"

namespace {

HRESULT saveInternetShortcut(const char* address, const char* path,
                             const ShortcutNotice& notice) {
    ComPtr<IUniformResourceLocatorA> shortcut;
    HRESULT result =
        CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IUniformResourceLocatorA, shortcut.putVoid());
    if (FAILED(result)) return result;
    ComPtr<IPersistFile> file;
    result = shortcut->QueryInterface(IID_IPersistFile, file.putVoid());
    if (FAILED(result)) return result;
    if (FAILED(
            shortcut->SetURL(address, IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)) &&
        notice.sink != nullptr)
        notice.sink->showMessageBox(notice.caption, notice.text);
    // A path longer than the shell takes is refused, not cut: a cut path
    // would name another file.
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    return file->Save(widePath, TRUE);
}

}  // namespace

HRESULT InstallOptions::writeInternetShortcut(const char* address,
                                              const char* path,
                                              const ShortcutNotice& notice) {
    if (address == nullptr || path == nullptr) return E_POINTER;
    ComApartment apartment;
    return saveInternetShortcut(address, path, notice);
}

void InstallOptions::createInstallLinks(const char* directory,
                                        const ShortcutNotice& notice,
                                        ChangeRecorder* recorder) const {
    for (const InstallLink& link : installLinks(directory)) {
        const char* path = link.path.c_str();
        const bool existed =
            GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
        if (FAILED(writeInternetShortcut(link.address.c_str(), path, notice)))
            continue;
        if (recorder == nullptr) continue;
        // The object saved by name: its size and time are read back so.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) continue;
        recorder->linkWritten(
            path, existed,
            (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                data.ftLastWriteTime.dwLowDateTime);
    }
}

void InstallOptions::writePlayerPreferences(const RecordedKey& preferences,
                                            const char* installDir) const {
    for (const PlayerPreference& preference : playerPreferences(installDir)) {
        // The player's own preferences carry their terminating NUL.
        preferences.setString(preference.name.c_str(), preference.text.c_str(),
                              RegistryText::WithTerminator);
    }
}
