#include "ui/DialogBase.h"

DialogBase::~DialogBase() {
    if (window_ == nullptr) return;
    // Detach first: the messages of the destruction must not reach the
    // derived object, which is already gone.
    HWND window = window_;
    window_ = nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

HWND DialogBase::create(HINSTANCE instance, int templateId, HWND parent) {
    // window_ is set by WM_INITDIALOG, inside this call; a failed creation
    // leaves it null.
    return CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent,
                              dialogProc, reinterpret_cast<LPARAM>(this));
}

DialogBase* DialogBase::fromWindow(HWND window) {
    if (window == nullptr) return nullptr;
    return reinterpret_cast<DialogBase*>(
        GetWindowLongPtrA(window, GWLP_USERDATA));
}

INT_PTR CALLBACK DialogBase::dialogProc(HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<DialogBase*>(lParam);
        if (dialog == nullptr) return FALSE;
        dialog->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        return dialog->onInit() ? TRUE : FALSE;
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) and after detaching get the
    // dialog manager's default handling.
    DialogBase* dialog = fromWindow(window);
    if (dialog == nullptr) return FALSE;
    const INT_PTR result = dialog->dispatch(message, wParam, lParam);
    // A handler may have deleted the object; the destructor then detached it.
    if (message == WM_NCDESTROY && fromWindow(window) == dialog) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        dialog->window_ = nullptr;
    }
    return result;
}

INT_PTR DialogBase::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam),
                         reinterpret_cast<HWND>(lParam))
                   ? TRUE
                   : FALSE;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
    case WM_TIMER: return onTimer(wParam) ? TRUE : FALSE;
    default: return onMessage(message, wParam, lParam);
    }
}

void DialogBase::setItemText(int id, const char* text) {
    SetDlgItemTextA(window_, id, text != nullptr ? text : "");
}

void DialogBase::setMessageResult(LONG_PTR result) {
    SetWindowLongPtrA(window_, DWLP_MSGRESULT, result);
}
