#include "package/ImageView.h"

#include <algorithm>
#include <cstring>

#include "package/Crc.h"
#include "package/LittleEndian.h"

namespace {

// The parts of a PE image's headers that say where its certificate table
// (the Authenticode signature) lies.
constexpr uint32_t DosHeaderSize = 64;
constexpr uint32_t PeOffsetField = 0x3C;
constexpr uint8_t PeSignature[4] = {'P', 'E', 0, 0};
constexpr uint32_t CoffHeaderSize = 20;
constexpr uint32_t OptionalHeaderSizeField = 16;  // inside the COFF header
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
constexpr uint32_t Pe32DirectoryCountField = 92;
constexpr uint32_t Pe32PlusDirectoryCountField = 108;
constexpr uint32_t SecurityDirectoryIndex = 4;
constexpr uint32_t DataDirectorySize = 8;

// The certificate table (file offset and size) the headers of a PE image
// name; false for anything else, or an image without a table.
bool findCertificateTable(const uint8_t* base, uint32_t size, uint32_t* start,
                          uint32_t* length) {
    if (size < DosHeaderSize || base[0] != 'M' || base[1] != 'Z') return false;
    uint64_t pe = le32(base + PeOffsetField);
    uint64_t optional = pe + sizeof PeSignature + CoffHeaderSize;
    if (optional + 2 > size) return false;
    if (std::memcmp(base + pe, PeSignature, sizeof PeSignature) != 0)
        return false;
    uint32_t optionalSize =
        le16(base + pe + sizeof PeSignature + OptionalHeaderSizeField);
    uint16_t magic = le16(base + optional);
    uint64_t countField;
    if (magic == Pe32Magic)
        countField = optional + Pe32DirectoryCountField;
    else if (magic == Pe32PlusMagic)
        countField = optional + Pe32PlusDirectoryCountField;
    else
        return false;
    uint64_t directory =
        countField + 4 + SecurityDirectoryIndex * DataDirectorySize;
    uint64_t directoryEnd = directory + DataDirectorySize;
    if (directoryEnd > optional + optionalSize || directoryEnd > size)
        return false;
    if (le32(base + countField) <= SecurityDirectoryIndex) return false;
    // The security directory holds a file offset, not an address.
    *start = le32(base + directory);
    *length = le32(base + directory + 4);
    return *start != 0 && *length != 0;
}

// Where the trailer search has to end: the start of the certificate table of
// a signed PE image, the end of the bytes for anything else. A signature is
// appended behind the whole file by the signing tool, and a timestamped one
// is larger than the search window; bytes added inside the table do not
// break the signature, so nothing found there may count as the trailer.
uint32_t searchEnd(const uint8_t* base, uint32_t size) {
    uint32_t tableStart = 0;
    uint32_t tableSize = 0;
    if (!findCertificateTable(base, size, &tableStart, &tableSize)) return size;
    if (uint64_t(tableStart) + tableSize > size) return size;
    return tableStart;
}

}  // namespace

PackageLocation locateTrailer(const uint8_t* base, uint32_t size) {
    PackageLocation location;
    if (base == nullptr) return location;
    const uint32_t end = searchEnd(base, size);
    location.searchEnd = end;
    location.signedImage = end != size;
    location.fault = LocateFault::NoTrailer;
    // Backwards from the end; a trailer that ends the bytes (d = 24) is
    // found first. The window never reaches in front of the bytes, also when
    // a certificate table starts within the first window.
    const uint32_t window = std::min(end, TrailerSearchWindow);
    for (uint32_t d = TrailerSize; d < window; ++d) {
        const uint32_t at = end - d;
        if (std::memcmp(base + at, TrailerMagic, TrailerMagicSize) != 0)
            continue;
        const uint8_t* trailer = base + at;
        location.trailerAt = at;
        location.statedLength = le32(trailer + TrailerMagicSize);
        location.storedCrc = le32(trailer + TrailerMagicSize + 4);
        if (location.statedLength > at) {
            location.fault = LocateFault::LengthTooLarge;
            return location;
        }
        location.fault = LocateFault::None;
        location.package = trailer - location.statedLength;
        location.length = location.statedLength;
        return location;
    }
    return location;
}

namespace {

// The second step of the search: the package's CRC against the trailer's.
void checkLocatedCrc(PackageLocation* location) {
    if (location->fault != LocateFault::None) return;
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, location->package, location->length);
    location->computedCrc = crc;
    if (crc == location->storedCrc) return;
    location->fault = LocateFault::CrcMismatch;
    location->package = nullptr;
    location->length = 0;
}

}  // namespace

PackageLocation locatePackageDetailed(const uint8_t* base, uint32_t size) {
    PackageLocation location = locateTrailer(base, size);
    checkLocatedCrc(&location);
    return location;
}

int locatePackageIn(const uint8_t* base, uint32_t size, const uint8_t** package,
                    uint32_t* length) {
    const PackageLocation location = locatePackageDetailed(base, size);
    if (location.fault == LocateFault::NotMapped) return ImageLocateNotMapped;
    if (location.fault != LocateFault::None) return ImageNoPackage;
    *package = location.package;
    *length = location.length;
    return ImageOk;
}

const char* locateFaultText(LocateFault fault) {
    switch (fault) {
    case LocateFault::None: return "";
    case LocateFault::NotMapped: return "no bytes to search";
    case LocateFault::NoTrailer: return "no trailer within the search window";
    case LocateFault::LengthTooLarge:
        return "the trailer's package length exceeds the bytes before it";
    case LocateFault::CrcMismatch: return "the package CRC does not match";
    }
    return "";
}

bool carriesCertificateTable(const uint8_t* base, uint32_t size) {
    uint32_t start = 0;
    uint32_t length = 0;
    return base != nullptr && findCertificateTable(base, size, &start, &length);
}

int ImageView::locatePackage(const uint8_t** package, uint32_t* length) const {
    if (viewBase_ == nullptr) return ImageLocateNotMapped;
    return locatePackageIn(viewBase_, fileSize_, package, length);
}

PackageLocation ImageView::locatePackageDetailed() const {
    return ::locatePackageDetailed(viewBase_, fileSize_);
}
