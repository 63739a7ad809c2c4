#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package/ImageView.h"

// The host build maps with mmap; the codes are those of the Windows build,
// so the pack tool and the tests see the same answers on both.
ImageView::ImageView() : fileHandle_(-1) {}

ImageView::~ImageView() {
    unmap();
}

int ImageView::mapOwnImage() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ImageNoModulePath;
    path[length] = '\0';
    return mapFile(path);
}

int ImageView::mapFile(const char* path) {
    unmap();
    if (path == nullptr) return ImageCannotOpen;
    int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return ImageCannotOpen;
    struct stat info;
    // Windows cannot open a directory as a file; neither can this.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return ImageCannotOpen;
    }
    // An empty file has nothing to map, as on Windows.
    if (info.st_size == 0) {
        ::close(file);
        return ImageCannotCreateMapping;
    }
    size_t length = size_t(info.st_size);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) {
        ::close(file);
        return ImageCannotMapView;
    }
    fileHandle_ = file;
    viewBase_ = static_cast<const uint8_t*>(view);
    mappedLength_ = length;
    fileSize_ = uint32_t(info.st_size);
    return ImageOk;
}

int ImageView::unmap() {
    if (viewBase_ == nullptr) return ImageNotMapped;
    ::munmap(const_cast<uint8_t*>(viewBase_), mappedLength_);
    ::close(fileHandle_);
    viewBase_ = nullptr;
    mappedLength_ = 0;
    fileHandle_ = -1;
    fileSize_ = 0;
    return ImageOk;
}
