#pragma once

#include <cstdint>

// Writes an 8-bit RGB PNG. `pixels` holds width * height values 0x00RRGGBB,
// top row first (the layout of a top-down 32-bit DIB section).
bool writePngFile(const char* path, int width, int height,
                  const uint32_t* pixels);
