#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Pixels taken from a window or a memory device context, top row first.
class CapturedImage {
public:
    CapturedImage() = default;
    virtual ~CapturedImage() = default;

    // Makes an image of the given size, black.
    void reset(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }

    // As a GDI colour (0x00BBGGRR), to compare with RGB() values. Pixels
    // outside the image read as CLR_INVALID.
    COLORREF pixel(int x, int y) const;

    // Raw values 0x00RRGGBB, the layout of a top-down 32-bit DIB.
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }

    // The smallest rectangle holding every pixel of `colour` (right and
    // bottom exclusive); empty (all zero) when there is none.
    RECT boundsOf(COLORREF colour) const;
    int count(COLORREF colour) const;

    bool savePng(const char* path) const;

    // The same size and the same pixels.
    bool sameAs(const CapturedImage& other) const {
        return width_ == other.width_ && height_ == other.height_ &&
               pixels_ == other.pixels_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};
