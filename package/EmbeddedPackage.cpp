#include "package/EmbeddedPackage.h"

#include <new>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

// The mapped executable, the stream over its package and the archive live
// until the process ends; nothing here is torn down.
namespace {

bool attempted = false;
ImageView* imageView = nullptr;
ByteStream* packageStream = nullptr;
PackageArchive* archive = nullptr;

void openOnce() {
    imageView = new (std::nothrow) ImageView;
    if (imageView == nullptr) return;
    if (imageView->mapOwnImage() != ImageOk) {
        delete imageView;
        imageView = nullptr;
        return;
    }
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    // A failed search leaves the view mapped: start-up ends the process.
    if (imageView->locatePackage(&package, &length) != ImageOk) return;
    packageStream = new (std::nothrow) ByteStream;
    if (packageStream == nullptr) return;
    // The mapping is read-only; the stream over it is only ever read.
    if (!packageStream->attachMemory(const_cast<uint8_t*>(package), length,
                                     nullptr))
        return;
    archive = PackageArchive::openArchive(*packageStream);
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
