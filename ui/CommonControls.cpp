#include "ui/CommonControls.h"

#include <windows.h>
#include <commctrl.h>

#include "core/SystemLibrary.h"

bool initCommonControls() {
    // Kept until the process ends: the dialogs' list views and progress
    // bars are windows of this library.
    static SystemLibrary library("comctl32.dll");
    using InitExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto initEx = library.function<InitExFunction>("InitCommonControlsEx");
    if (initEx != nullptr) {
        INITCOMMONCONTROLSEX classes = {};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_WIN95_CLASSES;
        return initEx(&classes) != FALSE;
    }
    using InitFunction = void(WINAPI*)();
    auto init = library.function<InitFunction>("InitCommonControls");
    if (init == nullptr) return false;
    init();
    return true;
}
