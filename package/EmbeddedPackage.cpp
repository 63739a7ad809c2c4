#include "package/EmbeddedPackage.h"

#include <windows.h>

#include <new>

#include "core/ByteStream.h"
#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

// The mapped executable, the stream over its package and the archive live
// until the process ends; nothing here is torn down.
namespace {

// The CRC's thread needs little stack; its reservation is all it takes.
constexpr SIZE_T CrcThreadStack = 64u << 10;

bool started = false;
bool checked = false;
bool whole = false;
const char* fault = "";
ImageView* imageView = nullptr;
ByteStream* packageStream = nullptr;
PackageArchive* archive = nullptr;
PackageLocation location;
HANDLE crcThread = nullptr;
uint32_t crcComputed = 0;

const char* imageFaultText(int code) {
    switch (code) {
    case ImageNoModulePath: return "the program's own path cannot be read";
    case ImageCannotOpen: return "the program file cannot be opened";
    case ImageCannotCreateMapping: return "the program file cannot be mapped";
    case ImageCannotMapView: return "no view of the program file";
    default: return "the program file cannot be read";
    }
}

DWORD WINAPI computeCrc(void*) {
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, location.package, location.length);
    crcComputed = crc;
    return 0;
}

// The CRC runs beside start-up; where no thread can be made, here.
void beginCrc() {
    crcThread = CreateThread(nullptr, CrcThreadStack, computeCrc, nullptr,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (crcThread == nullptr) computeCrc(nullptr);
}

// The CRC's verdict, once; a mismatch names the CRC as the fault.
void finishCrc() {
    if (crcThread != nullptr) {
        WaitForSingleObject(crcThread, INFINITE);
        CloseHandle(crcThread);
        crcThread = nullptr;
    }
    decideLocatedCrc(&location, crcComputed);
    if (location.fault != LocateFault::None)
        fault = locateFaultText(location.fault);
}

bool openPackageArchive() {
    packageStream = new (std::nothrow) ByteStream;
    if (packageStream == nullptr) {
        fault = "out of memory for the package stream";
        return false;
    }
    // The mapping is read-only; the stream over it is only ever read.
    if (!packageStream->attachMemory(const_cast<uint8_t*>(location.package),
                                     location.length, nullptr)) {
        fault = "the package is empty";
        return false;
    }
    archive = PackageArchive::openArchive(*packageStream);
    if (archive == nullptr) fault = "the package directory cannot be read";
    return archive != nullptr;
}

// Each way out leaves `fault` naming the check that refused the package.
bool startOnce() {
    imageView = new (std::nothrow) ImageView;
    if (imageView == nullptr) {
        fault = "out of memory for the program's mapping";
        return false;
    }
    const int mapped = imageView->mapOwnImage();
    if (mapped != ImageOk) {
        fault = imageFaultText(mapped);
        delete imageView;
        imageView = nullptr;
        return false;
    }
    // A failed search leaves the view mapped: start-up ends the process.
    location = locateTrailer(imageView->viewBase(), imageView->fileSize());
    if (location.fault != LocateFault::None) {
        fault = locateFaultText(location.fault);
        return false;
    }
    beginCrc();
    if (openPackageArchive()) return true;
    // A damaged package is told as one, whichever of its parts broke.
    finishCrc();
    return false;
}

// The archive while its CRC runs and after it matched.
PackageArchive* handedOut() {
    return !checked || whole ? archive : nullptr;
}

}  // namespace

bool startEmbeddedPackage() {
    if (!started) {
        started = true;
        if (!startOnce()) checked = true;
    }
    return handedOut() != nullptr;
}

bool checkEmbeddedPackage() {
    if (!startEmbeddedPackage()) return false;
    if (!checked) {
        checked = true;
        finishCrc();
        whole = location.fault == LocateFault::None;
    }
    return whole;
}

bool openEmbeddedPackage() {
    return checkEmbeddedPackage();
}

PackageArchive* embeddedArchive() {
    return handedOut();
}

const char* embeddedPackageFault() {
    return fault;
}
