#pragma once

#include <cstddef>
#include <cstdint>

// What the tool needs to know of a PE image's headers: where its checksum
// field lies and where the image's own bytes end (anything behind them is
// carried data: a setup's package and trailer, a signature).
struct PeLayout {
    uint32_t checksumAt = 0;  // file offset of the 4-byte CheckSum field
    uint32_t imageEnd = 0;    // end of the headers and of every section's data
};

// False when the bytes are not a PE image whose headers lie inside them.
bool readPeLayout(const uint8_t* base, size_t size, PeLayout* layout);

// The PE checksum of a file as Windows computes it (the loader checks it
// for drivers, signing tools recompute it): the 16-bit one's-complement sum
// of the file's little-endian words, with the checksum field counted as
// zero, plus the file's length. Fed in pieces of any length, in file
// order.
class PeChecksum {
public:
    void add(const uint8_t* bytes, size_t count);
    uint32_t finish(uint64_t fileLength) const;

private:
    uint64_t sum_ = 0;
    bool odd_ = false;  // the pieces so far end inside a word
};

// The checksum `size` bytes of a PE image ought to carry, given its layout.
uint32_t computePeChecksum(const uint8_t* base, size_t size,
                           const PeLayout& layout);
