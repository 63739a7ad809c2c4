#pragma once

#include <windows.h>

// The one base of the installer's dialogs (the frame and its pages); it
// knows dialogs, not the wizard. create()
// makes a modeless dialog from a template with this object as the creation
// parameter; the static procedure keeps the object in the window's user data
// at WM_INITDIALOG and forwards messages to the virtual handlers below.
//
// The object owns its window: deleting it destroys a window that still
// exists (without calling back into the half-destroyed object). A window
// destroyed first (for example with its parent) leaves the object detached;
// window() is then null.
class DialogBase {
public:
    DialogBase() = default;
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Creates the dialog `templateId` from `instance` as a modeless dialog of
    // `parent` (the owner of a top-level dialog, or the parent of a child
    // one). Returns the window, or null when creation failed.
    HWND create(HINSTANCE instance, int templateId, HWND parent);

    HWND window() const { return window_; }

    // The object of a window made by create(), or null.
    static DialogBase* fromWindow(HWND window);

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam);

protected:
    // Each handler returns whether it handled the message; the procedure
    // returns that to the dialog manager (TRUE: handled, FALSE: default
    // handling). A handler that must give the message a result other than
    // the dialog procedure's answer calls setMessageResult.

    // WM_INITDIALOG, window() already set. True lets the system set the focus.
    virtual bool onInit() { return true; }
    // WM_COMMAND: control id, notification code, control window (null for
    // menus and accelerators).
    virtual bool onCommand(int id, int code, HWND control) { return false; }
    // WM_NOTIFY.
    virtual bool onNotify(const NMHDR& header) { return false; }
    // WM_TIMER.
    virtual bool onTimer(UINT_PTR timerId) { return false; }
    // Every other message, WM_DESTROY included; the return value goes back to
    // the dialog manager as is.
    virtual INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return FALSE;
    }

    HWND item(int id) const { return GetDlgItem(window_, id); }
    void setItemText(int id, const char* text);
    // The result of the message being handled (DWLP_MSGRESULT).
    void setMessageResult(LONG_PTR result);

    // Every message after WM_INITDIALOG, to the handlers above. A kind of
    // dialog with messages of its own (the wizard's pages) takes them here
    // and hands the rest on.
    virtual INT_PTR dispatch(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};
