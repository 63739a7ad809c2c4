#include <windows.h>

#include "package/ImageView.h"

namespace {

// Closes a kernel handle on every early return of mapFile unless released.
class HandleHolder {
public:
    explicit HandleHolder(HANDLE handle) : handle_(handle) {}
    ~HandleHolder() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    HANDLE handle_;
};

}  // namespace

ImageView::ImageView() : fileHandle_(INVALID_HANDLE_VALUE) {}

ImageView::~ImageView() {
    unmap();
}

int ImageView::mapOwnImage() {
    char path[MAX_PATH + 1];  // 261 characters
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that fills the buffer was cut and names another file.
    if (length == 0 || length >= sizeof path) return ImageNoModulePath;
    return mapFile(path);
}

int ImageView::mapFile(const char* path) {
    unmap();
    if (path == nullptr) return ImageCannotOpen;
    HandleHolder file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return ImageCannotOpen;
    DWORD size = GetFileSize(file.get(), nullptr);
    // An empty file cannot be mapped: CreateFileMapping refuses it.
    HandleHolder mapping(
        CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (mapping.get() == nullptr) return ImageCannotCreateMapping;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return ImageCannotMapView;
    fileHandle_ = file.release();
    mappingHandle_ = mapping.release();
    viewBase_ = static_cast<const uint8_t*>(view);
    fileSize_ = size;
    return ImageOk;
}

int ImageView::unmap() {
    if (viewBase_ == nullptr) return ImageNotMapped;
    UnmapViewOfFile(viewBase_);
    CloseHandle(mappingHandle_);
    CloseHandle(fileHandle_);
    viewBase_ = nullptr;
    mappingHandle_ = nullptr;
    fileHandle_ = INVALID_HANDLE_VALUE;
    fileSize_ = 0;
    return ImageOk;
}
