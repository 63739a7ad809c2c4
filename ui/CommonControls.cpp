/*
 * Registers the common control window classes through functions looked up at run time, preferring
 * InitCommonControlsEx and falling back to the older InitCommonControls.
 */
#include "ui/CommonControls.h"

#include <windows.h>
#include <commctrl.h>

namespace {

constexpr char CommonControlsLibrary[] = "comctl32.dll";

}  // namespace

CommonControls::CommonControls() : library_(CommonControlsLibrary) {}

bool CommonControls::load() {
    using InitExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto initEx = library_.function<InitExFunction>("InitCommonControlsEx");
    if (initEx != nullptr) {
        INITCOMMONCONTROLSEX classes = {};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_WIN95_CLASSES;
        return initEx(&classes) != FALSE;
    }
    using InitFunction = void(WINAPI*)();
    auto init = library_.function<InitFunction>("InitCommonControls");
    // With neither function found, no class can be registered.
    if (init == nullptr) return false;
    // This function returns nothing, so having called it counts as success.
    init();
    return true;
}
