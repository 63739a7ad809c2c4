#pragma once

#include <windows.h>

#include <string>

// A reading of this process's GDI objects, to compare before and after some
// drawing. Windows keeps a count (GetGuiResources). Wine reports none; there
// the highest handle-table slot that a batch of new objects takes stands in:
// the batch uses up every free slot and then grows the table, so each object
// left alive in between raises the highest slot by one.
struct GdiReading {
    DWORD count = 0;
    DWORD highestSlot = 0;

    bool operator==(const GdiReading& other) const {
        return count == other.count && highestSlot == other.highestSlot;
    }
    std::string describe() const;
};

GdiReading readGdiObjects();
