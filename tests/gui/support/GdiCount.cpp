#include "tests/gui/support/GdiCount.h"

#include <vector>

namespace {

// More than the free slots a test process gathers.
constexpr int ProbeCount = 4096;

}  // namespace

GdiReading readGdiObjects() {
    GdiReading reading;
    reading.count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (reading.count != 0) return reading;
    std::vector<HGDIOBJ> probes;
    probes.reserve(ProbeCount);
    for (int i = 0; i < ProbeCount; ++i) {
        HGDIOBJ probe = CreateSolidBrush(RGB(1, 2, 3));
        if (probe == nullptr) break;
        probes.push_back(probe);
        // The low word indexes the handle table; the high word counts reuses.
        const DWORD slot = LOWORD(reinterpret_cast<UINT_PTR>(probe));
        if (slot > reading.highestSlot) reading.highestSlot = slot;
    }
    for (HGDIOBJ probe : probes) DeleteObject(probe);
    return reading;
}

std::string GdiReading::describe() const {
    return count != 0 ? std::to_string(count) + " GDI objects"
                      : "highest new GDI slot " + std::to_string(highestSlot);
}
