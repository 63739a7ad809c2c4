#include "tests/gui/support/WindowCapture.h"

#include <cstring>

namespace {

// A memory device context with a top-down 32-bit DIB section selected.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ =
            CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (dc_ != nullptr && bitmap_ != nullptr) {
            previous_ = SelectObject(dc_, bitmap_);
        }
    }
    ~MemoryCanvas() {
        if (previous_ != nullptr) SelectObject(dc_, previous_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    bool valid() const { return previous_ != nullptr && bits_ != nullptr; }
    HDC dc() const { return dc_; }

    void copyTo(CapturedImage* image) const {
        GdiFlush();
        image->reset(width_, height_);
        memcpy(image->data(), bits_,
               static_cast<size_t>(width_) * height_ * sizeof(uint32_t));
        for (int i = 0; i < width_ * height_; ++i) image->data()[i] &= 0xFFFFFF;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

void repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                     RDW_UPDATENOW);
}

// What the window system shows of the window now, as it is.
bool copyAsShown(HWND window, bool wholeWindow, CapturedImage* image) {
    if (!IsWindow(window) || image == nullptr) return false;
    RECT bounds;
    if (wholeWindow) {
        GetWindowRect(window, &bounds);
    } else {
        GetClientRect(window, &bounds);
    }
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return false;
    MemoryCanvas canvas(width, height);
    if (!canvas.valid()) return false;
    HDC source = wholeWindow ? GetWindowDC(window) : GetDC(window);
    if (source == nullptr) return false;
    const bool copied =
        BitBlt(canvas.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
    ReleaseDC(window, source);
    if (!copied) return false;
    canvas.copyTo(image);
    return true;
}

bool copyFromWindow(HWND window, bool wholeWindow, CapturedImage* image) {
    if (!IsWindow(window) || image == nullptr) return false;
    repaint(window);
    return copyAsShown(window, wholeWindow, image);
}

BOOL CALLBACK findUnpainted(HWND child, LPARAM found) {
    if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE))
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// Whether the window or a child on show still has a part to paint.
bool waitsForPaint(HWND window) {
    bool found = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    if (!found) EnumChildWindows(window, findUnpainted, LPARAM(&found));
    return found;
}

}  // namespace

bool captureWindow(HWND window, CapturedImage* image) {
    return copyFromWindow(window, true, image);
}

bool captureClientArea(HWND window, CapturedImage* image) {
    return copyFromWindow(window, false, image);
}

bool renderEraseBackground(HWND window, CapturedImage* image) {
    if (!IsWindow(window) || image == nullptr) return false;
    RECT client;
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0) return false;
    MemoryCanvas canvas(client.right, client.bottom);
    if (!canvas.valid()) return false;
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()),
                 0);
    canvas.copyTo(image);
    return true;
}

bool captureSettledWindow(HWND window, CapturedImage* image, DWORD timeoutMs) {
    // Long enough for a page's controls to paint once they are shown.
    constexpr DWORD CaptureIntervalMs = 40;
    if (image == nullptr) return false;
    // The window's thread first works through what it was sent before.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs,
                        &ignored);
    // Copied as shown, never repainted first: the window paints on its own
    // thread and puts that on the screen when it next waits, so a repaint
    // asked for by each capture would have every copy catch it part-way
    // (an idle wizard's erased buttons) and two copies seldom agree.
    // A page just shown is first painted: a copy before that shows the
    // page before it.
    const DWORD start = GetTickCount();
    while (waitsForPaint(window) && GetTickCount() - start <= timeoutMs)
        Sleep(CaptureIntervalMs / 4);
    CapturedImage previous;
    if (!copyAsShown(window, true, &previous)) return false;
    for (;;) {
        Sleep(CaptureIntervalMs);
        if (!copyAsShown(window, true, image)) return false;
        if (image->sameAs(previous)) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        previous = *image;
    }
}

bool saveSettledWindowPng(HWND window, const char* path, DWORD timeoutMs) {
    CapturedImage image;
    return captureSettledWindow(window, &image, timeoutMs) &&
           image.savePng(path);
}

bool saveWindowPng(HWND window, const char* path) {
    CapturedImage image;
    return captureWindow(window, &image) && image.savePng(path);
}
