#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteStream.h"

struct PackageLocation;

// Negative codes of the mapping and trailer operations.
enum ImageViewCode : int {
    ImageOk = 0,
    ImageNoModulePath = -1,
    ImageCannotOpen = -2,
    ImageNotMapped = -3,
    ImageCannotCreateMapping = -4,
    ImageCannotMapView = -5,
    ImageLocateNotMapped = -6,
    ImageNoPackage = -7,
};

inline constexpr char TrailerMagic[] =
    "LyrentaInstaller";  // 16 bytes, no NUL stored
constexpr uint32_t TrailerMagicSize = 16;
constexpr uint32_t TrailerSize = 24;
constexpr uint32_t TrailerSearchWindow = 4096;

// Whether the bytes are a PE image whose headers name a certificate table
// (an Authenticode signature). A signed program cannot take a package
// behind it: the setup looks for its trailer in front of the table.
bool carriesCertificateTable(const uint8_t* base, uint32_t size);

// A read-only mapping of a whole file: the running executable at start-up,
// or any setup or package the pack tool is given.
class ImageView {
public:
    ImageView();
    virtual ~ImageView();
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    int mapOwnImage();
    int mapFile(const char* path);
    int unmap();
    // The package bytes in front of the trailer, after the CRC check.
    int locatePackage(const uint8_t** package, uint32_t* length) const;
    // The same search with what each check found.
    struct PackageLocation locatePackageDetailed() const;

    const uint8_t* viewBase() const { return viewBase_; }
    uint32_t fileSize() const { return fileSize_; }

private:
    NativeFile fileHandle_;
    void* mappingHandle_ = nullptr;  // Win32 mapping; unused on the host
    const uint8_t* viewBase_ = nullptr;
    uint32_t fileSize_ = 0;
    size_t mappedLength_ = 0;  // host: what munmap needs (all of the file)
};

// Which check of the trailer search refused the bytes.
enum class LocateFault {
    None,            // found: package and length are set
    NotMapped,       // no bytes to search
    NoTrailer,       // no magic within the window in front of searchEnd
    LengthTooLarge,  // the trailer's length reaches in front of the bytes
    CrcMismatch,     // the package's CRC is not the trailer's
};

// What the trailer search found, for the setup's traces and the pack tool's
// wording of a refused file. The decision is the search's alone.
struct PackageLocation {
    LocateFault fault = LocateFault::NotMapped;
    // The search runs backwards from here: the end of the bytes, or the
    // start of a signed image's certificate table.
    uint32_t searchEnd = 0;
    bool signedImage = false;
    // With a trailer (LengthTooLarge, CrcMismatch, None): its offset and
    // what it states, and the CRC the package bytes have.
    uint32_t trailerAt = 0;
    uint32_t statedLength = 0;
    uint32_t storedCrc = 0;
    uint32_t computedCrc = 0;
    const uint8_t* package = nullptr;
    uint32_t length = 0;
};

// The pure trailer search over bytes already in memory, shared by
// ImageView::locatePackage and the tests.
int locatePackageIn(const uint8_t* base, uint32_t size, const uint8_t** package,
                    uint32_t* length);
PackageLocation locatePackageDetailed(const uint8_t* base, uint32_t size);
// The search without its CRC check, so that the CRC of a large package can
// run beside other work: a found package comes back with fault None and its
// CRC not yet computed.
PackageLocation locateTrailer(const uint8_t* base, uint32_t size);
// A short English phrase naming the fault, for traces ("" for None).
const char* locateFaultText(LocateFault fault);
