#include "package/EmbeddedPackage.h"

#include <new>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

// The mapped executable, the stream over its package and the archive live
// until the process ends; nothing here is torn down.
namespace {

bool attempted = false;
const char* fault = "";
ImageView* imageView = nullptr;
ByteStream* packageStream = nullptr;
PackageArchive* archive = nullptr;

const char* imageFaultText(int code) {
    switch (code) {
    case ImageNoModulePath: return "the program's own path cannot be read";
    case ImageCannotOpen: return "the program file cannot be opened";
    case ImageCannotCreateMapping: return "the program file cannot be mapped";
    case ImageCannotMapView: return "no view of the program file";
    default: return "the program file cannot be read";
    }
}

// Each way out leaves `fault` naming the check that refused the package.
void openOnce() {
    imageView = new (std::nothrow) ImageView;
    if (imageView == nullptr) {
        fault = "out of memory for the program's mapping";
        return;
    }
    const int mapped = imageView->mapOwnImage();
    if (mapped != ImageOk) {
        fault = imageFaultText(mapped);
        delete imageView;
        imageView = nullptr;
        return;
    }
    // A failed search leaves the view mapped: start-up ends the process.
    const PackageLocation location = imageView->locatePackageDetailed();
    if (location.fault != LocateFault::None) {
        fault = locateFaultText(location.fault);
        return;
    }
    packageStream = new (std::nothrow) ByteStream;
    if (packageStream == nullptr) {
        fault = "out of memory for the package stream";
        return;
    }
    // The mapping is read-only; the stream over it is only ever read.
    if (!packageStream->attachMemory(const_cast<uint8_t*>(location.package),
                                     location.length, nullptr)) {
        fault = "the package is empty";
        return;
    }
    archive = PackageArchive::openArchive(*packageStream);
    if (archive == nullptr) fault = "the package directory cannot be read";
}

}  // namespace

bool openEmbeddedPackage() {
    if (!attempted) {
        attempted = true;
        openOnce();
    }
    return archive != nullptr;
}

PackageArchive* embeddedArchive() {
    return archive;
}

const char* embeddedPackageFault() {
    return fault;
}
