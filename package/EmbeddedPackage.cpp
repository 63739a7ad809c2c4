#include "package/EmbeddedPackage.h"

#include <new>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

namespace {

const char* imageFaultText(int code) {
    switch (code) {
    case ImageNoModulePath: return "the program's own path cannot be read";
    case ImageCannotOpen: return "the program file cannot be opened";
    case ImageCannotCreateMapping: return "the program file cannot be mapped";
    case ImageCannotMapView: return "no view of the program file";
    default: return "the program file cannot be read";
    }
}

}  // namespace

EmbeddedPackage::EmbeddedPackage() = default;

EmbeddedPackage::~EmbeddedPackage() = default;

bool EmbeddedPackage::open() {
    if (!attempted_) {
        attempted_ = true;
        openOnce();
    }
    return archive_ != nullptr;
}

void EmbeddedPackage::openOnce() {
    view_.reset(new (std::nothrow) ImageView);
    if (!view_) {
        fault_ = "out of memory for the program's mapping";
        return;
    }
    const int mapped = view_->mapOwnImage();
    if (mapped != ImageOk) {
        fault_ = imageFaultText(mapped);
        view_.reset();
        return;
    }
    const PackageLocation location = view_->locatePackageDetailed();
    if (location.fault != LocateFault::None) {
        fault_ = locateFaultText(location.fault);
        return;
    }
    stream_.reset(new (std::nothrow) ByteStream);
    if (!stream_) {
        fault_ = "out of memory for the package stream";
        return;
    }
    // The mapping is read-only; the stream over it is only ever read.
    if (!stream_->attachMemory(const_cast<uint8_t*>(location.package),
                               location.length, nullptr)) {
        fault_ = "the package is empty";
        return;
    }
    archive_.reset(PackageArchive::openArchive(*stream_));
    if (!archive_) fault_ = "the package directory cannot be read";
}
