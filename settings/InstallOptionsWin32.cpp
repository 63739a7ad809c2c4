#include <windows.h>

// The shortcut interfaces are declared with the COM macros of these two.
#include <objbase.h>
#include <objidl.h>
#include <intshcut.h>

#include "core/ComPtr.h"
#include "core/MessageBoxSink.h"
#include "core/RegistryKey.h"
#include "settings/InstallOptions.h"

namespace {

// COM for the calling thread (the worker's), ended again only when this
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
                                        const ShortcutNotice& notice) const {
    for (const InstallLink& link : installLinks(directory))
        writeInternetShortcut(link.address.c_str(), link.path.c_str(), notice);
}

void InstallOptions::writePlayerPreferences(HKEY key,
                                            const char* installDir) const {
    // Borrowed for the writes: the caller opened the key and closes it.
    RegistryKey preferences(key);
    for (const PlayerPreference& preference : playerPreferences(installDir)) {
        // The player's own preferences carry their terminating NUL.
        preferences.setString(preference.name.c_str(), preference.text.c_str(),
                              RegistryText::WithTerminator);
    }
    preferences.release();
}
