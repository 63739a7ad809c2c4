/*
 * Keeps a picture as one row-major vector of 0x00RRGGBB values and looks up, counts and locates
 * colours in it. Callers pass and receive GDI colours, so lookups convert between the two byte
 * orders. The size and the vector are set together in reset, and the index y * width + x relies on
 * that.
 */
#include "tests/gui/support/CapturedImage.h"

#include "tests/gui/support/PngFile.h"

namespace {

// Swaps red and blue: RGB(1, 2, 3), which is 0x00030201, becomes 0x00010203.
uint32_t toRaw(COLORREF colour) {
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

}  // namespace

void CapturedImage::reset(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
}

COLORREF CapturedImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    const uint32_t raw = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

RECT CapturedImage::boundsOf(COLORREF colour) const {
    const uint32_t wanted = toRaw(colour);
    // Starts inside out, so the first match sets all four edges: a single one at (3, 5) gives {3,
    // 5, 4, 6}.
    RECT bounds = {width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if ((pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF) !=
                wanted) {
                continue;
            }
            if (x < bounds.left) bounds.left = x;
            if (y < bounds.top) bounds.top = y;
            if (x + 1 > bounds.right) bounds.right = x + 1;
            if (y + 1 > bounds.bottom) bounds.bottom = y + 1;
        }
    }
    // A match makes right at least 1, so 0 means none was found.
    if (bounds.right == 0) return RECT{0, 0, 0, 0};
    return bounds;
}

int CapturedImage::count(COLORREF colour) const {
    const uint32_t wanted = toRaw(colour);
    int found = 0;
    for (uint32_t raw : pixels_) {
        if ((raw & 0xFFFFFF) == wanted) ++found;
    }
    return found;
}

bool CapturedImage::savePng(const char* path) const {
    if (empty()) return false;
    return writePngFile(path, width_, height_, pixels_.data());
}
