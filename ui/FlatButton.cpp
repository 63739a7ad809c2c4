#include "ui/FlatButton.h"

#include <windowsx.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "ui/Dpi.h"
#include "ui/FlatButtonAccessible.h"
#include "ui/WizardMessages.h"

namespace {

// The hand cursor, 32 x 32, drawn here: '.' lets the screen show through,
// 'X' is black, 'o' is white. The index finger points up; its tip is the hot
// spot. Rows and columns not written are transparent.
constexpr int kCursorSize = 32;
// clang-format off
constexpr const char* kHandImage[] = {
    ".....XX..........",
    "....XooX.........",
    "....XooX.........",
    "....XooX.........",
    "....XooX.........",
    "....XooXXX.......",
    "....XooXooXXX....",
    "....XooXooXooXX..",
    ".XX.XooXooXooXoX.",
    "XooXXooooooooXoX.",
    "XoooXoooooooooooX",
    ".XooXoooooooooooX",
    "..XoooooooooooooX",
    "..XoooooooooooooX",
    "...XooooooooooooX",
    "...XoooooooooooX.",
    "....XooooooooooX.",
    "....XooooooooooX.",
    ".....XooooooooX..",
    ".....XooooooooX..",
    ".....XXXXXXXXXX..",
};
// clang-format on

constexpr int kPlaneBytes = kCursorSize * kCursorSize / 8;  // 128

// The two bit planes CreateCursor takes, one bit per pixel, rows of four
// bytes, the leftmost pixel in the high bit. A screen pixel becomes
// (screen AND and-bit) XOR xor-bit: transparent is 1/0, black 0/0, white 0/1.
struct CursorPlanes {
    std::array<uint8_t, kPlaneBytes> andPlane{};
    std::array<uint8_t, kPlaneBytes> xorPlane{};
};

constexpr CursorPlanes makeHandPlanes() {
    CursorPlanes planes;
    constexpr int rows = sizeof(kHandImage) / sizeof(kHandImage[0]);
    for (int y = 0; y < kCursorSize; ++y) {
        const char* row = y < rows ? kHandImage[y] : "";
        bool rowEnded = false;
        for (int x = 0; x < kCursorSize; ++x) {
            if (!rowEnded && row[x] == '\0') rowEnded = true;
            const char pixel = rowEnded ? '.' : row[x];
            const int index = y * (kCursorSize / 8) + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (pixel == '.') planes.andPlane[index] |= bit;
            if (pixel == 'o') planes.xorPlane[index] |= bit;
        }
    }
    return planes;
}

constexpr CursorPlanes kHandPlanes = makeHandPlanes();

// The focus rectangle lies this many pixels inside the frame (at 96 DPI).
constexpr int kFocusInset = 3;

// 8 point at 96 DPI.
constexpr int kFontPixels = 11;

HFONT createButtonFont(int pixels) {
    // Escapement 1 (a tenth of a degree), not 0; the tilt is invisible at
    // this size.
    return CreateFontA(-pixels, 0, 1, 0, 800, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH, "Tahoma");
}

// Copies at most `limit` characters and terminates; a missing text (null or
// a resource ordinal) copies as empty.
void copyText(char* destination, const char* source, int limit) {
    destination[0] = '\0';
    if (source == nullptr || IS_INTRESOURCE(source)) return;
    const size_t length = strnlen(source, static_cast<size_t>(limit));
    memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace

bool registerFlatButtonClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = FlatButton::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kFlatButtonClassName;
    // No class cursor, brush, icon or menu: the button sets its own cursor
    // and paints its whole face when the background is erased.
    return RegisterClassA(&windowClass) != 0;
}

FlatButton::FlatButton(HWND window, HINSTANCE instance)
    : window_(window), instance_(instance) {}

FlatButton::~FlatButton() {
    if (cursor_ != nullptr) DestroyCursor(cursor_);
}

LRESULT CALLBACK FlatButton::windowProc(HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Without memory the window lives on as a plain default window.
        auto* button = new (std::nothrow) FlatButton(window, create->hInstance);
        if (button != nullptr) {
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(button));
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    auto* button =
        reinterpret_cast<FlatButton*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (button == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        return button->onCreate(*reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_ERASEBKGND:
        return button->onEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        return button->onSetText(reinterpret_cast<const char*>(lParam));
    case WM_ENABLE: button->redraw(); return 0;
    case WM_SETCURSOR: SetCursor(button->cursor()); return TRUE;
    case WM_LBUTTONDOWN: return button->onLeftButtonDown();
    case WM_MOUSEMOVE: return button->onMouseMove(lParam);
    case WM_LBUTTONUP: return button->onLeftButtonUp(lParam);
    case WM_CAPTURECHANGED: return button->onCaptureChanged();
    case WM_GETDLGCODE:
        return button->onDialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_KEYDOWN: return button->onKeyDown(wParam);
    case WM_KEYUP: return button->onKeyUp(wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return button->onFocusChanged();
    case WM_UPDATEUISTATE:
        // The system keeps the state; the focus rectangle and the
        // underlined letter follow it.
        DefWindowProcA(window, message, wParam, lParam);
        button->redraw();
        return 0;
    case BM_CLICK: button->click(); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(button->font());
    case WM_GETOBJECT: return button->onGetObject(wParam, lParam);
    case WM_DPICHANGED_AFTERPARENT:
        button->fontStale_ = true;
        button->redraw();
        return 0;
    case WM_FLAT_FACE:
    case WM_FLAT_BORDER:
    case WM_FLAT_TEXT:
        return button->onColour(message, static_cast<COLORREF>(lParam));
    case WM_DESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete button;
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT FlatButton::onCreate(const CREATESTRUCTA& create) {
    controlId_ = static_cast<int>(reinterpret_cast<INT_PTR>(create.hMenu));
    copyText(caption_, create.lpszName, kCreateTextLimit);
    faceColour_ = kDefaultFace;
    borderColour_ = kDefaultBorder;
    textColour_ = kDefaultText;
    tracking_ = false;
    fontStale_ = true;
    return 0;
}

HGDIOBJ FlatButton::font() {
    if (fontStale_ || !font_) {
        updateFont();
        fontStale_ = false;
    }
    return font_.get();
}

HCURSOR FlatButton::cursor() {
    if (cursor_ == nullptr)
        cursor_ =
            CreateCursor(instance_, kCursorHotSpotX, kCursorHotSpotY,
                         kCursorSize, kCursorSize, kHandPlanes.andPlane.data(),
                         kHandPlanes.xorPlane.data());
    return cursor_;
}

// The font grows with the DPI as the dialog around the button does; where
// the caption would not fit the button at that size (the bold face does not
// widen in proportion), a pixel smaller, until it fits.
void FlatButton::updateFont() {
    RECT room;
    GetClientRect(window_, &room);
    InflateRect(&room, -1, -1);  // the frame
    const int largest = scaleForDialog(kFontPixels, GetParent(window_));
    const int smallest = largest * 3 / 4;
    HDC dc = GetDC(window_);
    for (int pixels = largest;; --pixels) {
        font_.reset(createButtonFont(pixels));
        if (dc == nullptr || pixels <= smallest || room.right <= room.left)
            break;
        HGDIOBJ previous = SelectObject(dc, font_.get());
        RECT needed = {0, 0, 0, 0};
        DrawTextA(dc, caption_, -1, &needed, DT_SINGLELINE | DT_CALCRECT);
        SelectObject(dc, previous);
        if (needed.right <= room.right - room.left &&
            needed.bottom <= room.bottom - room.top)
            break;
    }
    if (dc != nullptr) ReleaseDC(window_, dc);
}

// The whole face is drawn here; WM_PAINT is left to the default procedure,
// whose BeginPaint asks for the erase.
LRESULT FlatButton::onEraseBackground(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    GdiObject face(CreateSolidBrush(faceColour_));
    FillRect(dc, &client, static_cast<HBRUSH>(face.get()));
    GdiObject border(CreateSolidBrush(borderColour_));
    FrameRect(dc, &client, static_cast<HBRUSH>(border.get()));

    HGDIOBJ previousFont = SelectObject(dc, font());
    SetTextColor(dc, IsWindowEnabled(window_) ? textColour_ : borderColour_);
    SetBkColor(dc, faceColour_);
    RECT text = client;
    // Windows hides focus rectangles and the mnemonics' underlines until the
    // keyboard is used, so a mouse user sees the button as it always was.
    const LRESULT hidden = SendMessageA(window_, WM_QUERYUISTATE, 0, 0);
    const UINT prefix = (hidden & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
    if ((tracking_ && pointerInside_) || spaceDown_) {
        // Move the whole rectangle: moving only its left and top edges would
        // shift centred text by half as much.
        OffsetRect(&text, kPressedShift, kPressedShift);
    }
    DrawTextA(dc, caption_, -1, &text,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | prefix);
    SelectObject(dc, previousFont);
    if (GetFocus() == window_ && !(hidden & UISF_HIDEFOCUS)) {
        RECT focus = client;
        const int inset = scaleForDialog(kFocusInset, GetParent(window_));
        InflateRect(&focus, -inset, -inset);
        SetTextColor(dc, textColour_);
        DrawFocusRect(dc, &focus);
    }
    return TRUE;
}

LRESULT FlatButton::onSetText(const char* text) {
    copyText(caption_, text, kSetTextLimit);
    fontStale_ = true;
    // The window text follows the caption, so that GetWindowText reads what
    // is drawn.
    DefWindowProcA(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption_));
    redraw();
    return TRUE;
}

LRESULT FlatButton::onLeftButtonDown() {
    tracking_ = true;
    pointerInside_ = true;
    redraw();
    SetCapture(window_);
    return 0;
}

LRESULT FlatButton::onMouseMove(LPARAM lParam) {
    if (!tracking_) return 0;
    const bool inside = containsPoint(lParam);
    if (inside != pointerInside_) {
        pointerInside_ = inside;
        redraw();
    }
    return 0;
}

LRESULT FlatButton::onLeftButtonUp(LPARAM lParam) {
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
        if (containsPoint(lParam) && !click()) return 0;
    }
    redraw();
    return 0;
}

bool FlatButton::click() {
    if (!IsWindowEnabled(window_)) return true;
    HWND self = window_;
    SendMessageA(GetParent(self), WM_COMMAND,
                 MAKEWPARAM(controlId_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(self));
    // The parent may have destroyed the button (Finished and Cancel end the
    // frame), and with it this object.
    return IsWindow(self) && GetWindowLongPtrA(self, GWLP_USERDATA) ==
                                 reinterpret_cast<LONG_PTR>(this);
}

// A push button that is not the default one; Enter is wanted too, so that
// Enter presses the focused button rather than the page's default action.
LRESULT FlatButton::onDialogCode(const MSG* message) const {
    LRESULT code = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (message != nullptr && message->message == WM_KEYDOWN &&
        message->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT FlatButton::onKeyDown(WPARAM key) {
    if (key == VK_RETURN) {
        click();
        return 0;
    }
    if (key == VK_SPACE && !spaceDown_) {
        spaceDown_ = true;
        redraw();
    }
    return 0;
}

LRESULT FlatButton::onKeyUp(WPARAM key) {
    if (key != VK_SPACE || !spaceDown_) return 0;
    spaceDown_ = false;
    if (!click()) return 0;
    redraw();
    return 0;
}

LRESULT FlatButton::onFocusChanged() {
    // A Space held down while the focus leaves presses nothing.
    spaceDown_ = false;
    redraw();
    return 0;
}

LRESULT FlatButton::onGetObject(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return DefWindowProcA(window_, WM_GETOBJECT, wParam, lParam);
    const LRESULT result = flatButtonAccessibleObject(window_, wParam);
    return result != 0 ? result
                       : DefWindowProcA(window_, WM_GETOBJECT, wParam, lParam);
}

LRESULT FlatButton::onCaptureChanged() {
    tracking_ = false;
    redraw();
    return 0;
}

LRESULT FlatButton::onColour(UINT message, COLORREF colour) {
    if (message == WM_FLAT_FACE) faceColour_ = colour;
    if (message == WM_FLAT_BORDER) borderColour_ = colour;
    if (message == WM_FLAT_TEXT) textColour_ = colour;
    redraw();
    return 0;
}

bool FlatButton::containsPoint(LPARAM lParam) const {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window_, &point);
    RECT bounds;
    GetWindowRect(window_, &bounds);
    return PtInRect(&bounds, point) != FALSE;
}

void FlatButton::redraw() {
    // A button not on show (its page or the frame hidden, as while the
    // wizard is made) is painted whole when it is shown.
    if (!IsWindowVisible(window_)) return;
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
}
