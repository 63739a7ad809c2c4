/*
 * Carries out what InstallOptions planned: shortcuts through the shell's COM object, preferences
 * through an open registry key. createInstallLinks passes each planned link to
 * writeInternetShortcut, which checks the pointers, sets up COM and has saveInternetShortcut
 * create, fill and save the object. Both loops drop the individual results, so one failure does
 * not keep the rest from being written.
 */
#include <windows.h>

// The shortcut interfaces are declared with the COM macros of these two.
#include <objbase.h>
#include <objidl.h>
#include <intshcut.h>

#include "core/ChangeRecorder.h"
#include "core/ComApartment.h"
#include "core/ComPtr.h"
#include "core/MessageBoxes.h"
#include "core/PersistFile.h"
#include "settings/InstallOptions.h"

namespace {

HRESULT saveInternetShortcut(const char* address, const char* path,
                             const ShortcutNotice& notice,
                             ChangeRecorder* recorder) {
    ComPtr<IUniformResourceLocatorA> shortcut;
    HRESULT result =
        CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IUniformResourceLocatorA, shortcut.putVoid());
    if (FAILED(result)) return result;
    // The flag lets the shell put its default protocol before an address that has none. A refusal
    // leads at most to a message; the save below still runs and alone decides the result.
    if (FAILED(
            shortcut->SetURL(address, IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)) &&
        notice.boxes != nullptr)
        notice.boxes->notify(notice.caption, notice.text);
    return saveToFile(shortcut.get(), path, recorder);
}

}  // namespace

HRESULT InstallOptions::writeInternetShortcut(const char* address,
                                              const char* path,
                                              const ShortcutNotice& notice,
                                              ChangeRecorder* recorder) {
    if (address == nullptr || path == nullptr) return E_POINTER;
    // Must outlive the shortcut object. The work is in a function of its own so that its ComPtr is
    // released before the apartment ends.
    ComApartment apartment;
    return saveInternetShortcut(address, path, notice, recorder);
}

void InstallOptions::createInstallLinks(const char* directory,
                                        const ShortcutNotice& notice,
                                        ChangeRecorder* recorder) const {
    for (const InstallLink& link : installLinks(directory))
        writeInternetShortcut(link.address.c_str(), link.path.c_str(), notice,
                              recorder);
}

void InstallOptions::writePlayerPreferences(const RecordedKey& preferences,
                                            const char* installDir) const {
    // Stored in list order, so a later entry replaces an earlier one of the same name.
    for (const PlayerPreference& preference : playerPreferences(installDir)) {
        // The player's own preferences carry their terminating NUL.
        preferences.setString(preference.name.c_str(), preference.text.c_str(),
                              RegistryText::WithTerminator);
    }
}
