#pragma once

#include <windows.h>

#include "core/Handles.h"

// The installer's own push button, window class "FlatButtonClass": a flat
// rectangle with a one-pixel frame, bold Tahoma text, a hand cursor and a
// pressed look that shifts the text. Towards its parent it behaves like a
// push button: a completed click sends WM_COMMAND (id, BN_CLICKED).
//
// Dialog templates name the class; the frame and the pages set its colours
// with WM_FLAT_FACE, WM_FLAT_BORDER and WM_FLAT_TEXT (ui/WizardMessages.h).

constexpr const char kFlatButtonClassName[] = "FlatButtonClass";

// Registers the class with the program's instance; false when the system
// refuses (also when it is registered already).
bool registerFlatButtonClass(HINSTANCE instance);

class FlatButton {
public:
    // Texts longer than these are cut: at creation the template's text keeps
    // 255 characters, a later WM_SETTEXT keeps 254.
    static constexpr int kCreateTextLimit = 255;
    static constexpr int kSetTextLimit = 254;

    static constexpr COLORREF kDefaultFace = RGB(0xFF, 0xFF, 0xFF);
    static constexpr COLORREF kDefaultBorder = RGB(0x7F, 0x7F, 0x7F);
    static constexpr COLORREF kDefaultText = RGB(0x7F, 0x7F, 0x7F);

    // The pressed look moves the text by this many pixels right and down.
    static constexpr int kPressedShift = 2;

    // The cursor's hot spot: the tip of the pointing finger.
    static constexpr int kCursorHotSpotX = 5;
    static constexpr int kCursorHotSpotY = 0;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam);

    FlatButton(const FlatButton&) = delete;
    FlatButton& operator=(const FlatButton&) = delete;

private:
    FlatButton(HWND window, HINSTANCE instance);
    ~FlatButton();

    LRESULT onCreate(const CREATESTRUCTA& create);
    LRESULT onEraseBackground(HDC dc);
    LRESULT onSetText(const char* text);
    LRESULT onLeftButtonDown();
    LRESULT onMouseMove(LPARAM lParam);
    LRESULT onLeftButtonUp(LPARAM lParam);
    LRESULT onCaptureChanged();
    LRESULT onColour(UINT message, COLORREF colour);
    LRESULT onDialogCode(const MSG* message) const;
    LRESULT onKeyDown(WPARAM key);
    LRESULT onKeyUp(WPARAM key);
    LRESULT onFocusChanged();
    LRESULT onGetObject(WPARAM wParam, LPARAM lParam);
    // Made when first needed (a paint, WM_GETFONT, the pointer over the
    // button): a wizard makes every button before it shows one, and sets
    // most captions again before anything is painted.
    HGDIOBJ font();
    HCURSOR cursor();
    void updateFont();

    // Sends the click to the parent; false when the parent destroyed the
    // button meanwhile (this object is then gone).
    bool click();

    // Is the client point lParam inside the window's screen rectangle?
    bool containsPoint(LPARAM lParam) const;
    void redraw();

    HWND window_;
    HINSTANCE instance_;
    int controlId_ = 0;
    char caption_[kCreateTextLimit + 1] = {};
    bool tracking_ = false;
    bool pointerInside_ = false;
    bool spaceDown_ = false;
    COLORREF faceColour_ = kDefaultFace;
    COLORREF borderColour_ = kDefaultBorder;
    COLORREF textColour_ = kDefaultText;
    HCURSOR cursor_ = nullptr;
    GdiObject font_;
    // The caption or the DPI changed since font_ was chosen.
    bool fontStale_ = true;
};
