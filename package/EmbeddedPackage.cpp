/*
 * Maps the running program's image, locates the package in it and opens an archive over the mapped
 * bytes while a second thread computes the CRC. start() does this once; check() then waits for the
 * thread and settles whole_, which decides whether archive() still hands the archive out. crc_ is
 * shared with the thread without a lock: its inputs are set before the thread starts, and its
 * result is read only after the wait.
 */
#include "package/EmbeddedPackage.h"

#include <windows.h>

#include <new>

#include "core/ByteStream.h"
#include "package/Crc.h"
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

// The CRC's thread needs little stack; its reservation is all it takes.
constexpr SIZE_T CrcThreadStack = 64u << 10;

// Runs either as the thread's entry or as a plain call, so the result goes back through the job
// and not through the return value.
DWORD WINAPI computeCrc(void* parameter) {
    auto* job = static_cast<EmbeddedPackage::CrcJob*>(parameter);
    uint32_t crc = CrcInitial;
    crcUpdate(&crc, job->bytes, job->length);
    job->computed = crc;
    return 0;
}

}  // namespace

EmbeddedPackage::EmbeddedPackage() = default;

EmbeddedPackage::~EmbeddedPackage() {
    // The thread reads the mapping the view holds.
    waitForCrc();
}

bool EmbeddedPackage::open() {
    return check();
}

bool EmbeddedPackage::start() {
    if (!started_) {
        started_ = true;
        // A failed start counts as checked while whole_ is still false, so archive() gives null
        // from then on.
        if (!startOnce()) checked_ = true;
    }
    return archive() != nullptr;
}

bool EmbeddedPackage::check() {
    // After a mismatch this already answers false, because start() reports through archive().
    if (!start()) return false;
    if (!checked_) {
        checked_ = true;
        whole_ = crcMatches();
    }
    return whole_;
}

bool EmbeddedPackage::startOnce() {
    view_.reset(new (std::nothrow) ImageView);
    if (!view_) {
        fault_ = "out of memory for the program's mapping";
        return false;
    }
    const int mapped = view_->mapOwnImage();
    if (mapped != ImageOk) {
        fault_ = imageFaultText(mapped);
        view_.reset();
        return false;
    }
    const PackageLocation location =
        locateTrailer(view_->viewBase(), view_->fileSize());
    if (location.fault != LocateFault::None) {
        fault_ = locateFaultText(location.fault);
        return false;
    }
    crc_.bytes = location.package;
    crc_.length = location.length;
    storedCrc_ = location.storedCrc;
    // Begun before the archive is opened, so that both read the mapping at the same time; crc_
    // must be complete by here.
    beginCrc();
    if (openArchive(location.package, location.length)) return true;
    // A damaged package is told as one, whichever of its parts broke.
    crcMatches();
    return false;
}

bool EmbeddedPackage::openArchive(const uint8_t* package, uint32_t length) {
    stream_.reset(new (std::nothrow) ByteStream);
    if (!stream_) {
        fault_ = "out of memory for the package stream";
        return false;
    }
    // The mapping is read-only; the stream over it is only ever read.
    if (!stream_->attachMemory(const_cast<uint8_t*>(package), length,
                               nullptr)) {
        fault_ = "the package is empty";
        return false;
    }
    archive_.reset(PackageArchive::openArchive(*stream_));
    if (!archive_) fault_ = "the package directory cannot be read";
    return archive_ != nullptr;
}

void EmbeddedPackage::beginCrc() {
    // The flag makes the 65536 bytes the stack's reserved size; without it they would be the size
    // committed at the start.
    crcThread_ = CreateThread(nullptr, CrcThreadStack, computeCrc, &crc_,
                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // Without a thread, here.
    if (crcThread_ == nullptr) computeCrc(&crc_);
}

void EmbeddedPackage::waitForCrc() {
    if (crcThread_ == nullptr) return;
    WaitForSingleObject(crcThread_, INFINITE);
    CloseHandle(crcThread_);
    // Clearing the handle makes a second call return at once, as when the destructor follows
    // check().
    crcThread_ = nullptr;
}

bool EmbeddedPackage::crcMatches() {
    waitForCrc();
    // On a match fault_ is left alone, so a phrase set by openArchive survives; a mismatch
    // replaces it.
    if (crc_.computed == storedCrc_) return true;
    fault_ = locateFaultText(LocateFault::CrcMismatch);
    return false;
}
