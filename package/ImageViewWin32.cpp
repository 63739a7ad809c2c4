/*
 * Maps a whole file read-only through Win32 and holds the file handle, mapping handle and view
 * until they are released together. Mapping the running executable only finds its path, then takes
 * the same route as any other file. A non-null viewBase_ marks a live mapping.
 */
#include <windows.h>

#include "package/ImageView.h"

#include "core/Handles.h"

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
    // Runs before the path is checked, so even a failed call ends the previous mapping and leaves
    // pointers into it stale.
    unmap();
    if (path == nullptr) return ImageCannotOpen;
    KernelHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
    if (!file) return ImageCannotOpen;
    DWORD size = GetFileSize(file.get(), nullptr);
    // An empty file cannot be mapped: CreateFileMapping refuses it.
    KernelHandle mapping(
        CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return ImageCannotCreateMapping;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return ImageCannotMapView;
    // Members are set only after every step succeeded; an earlier return leaves the object
    // unmapped.
    fileHandle_ = file.release();
    mappingHandle_ = mapping.release();
    viewBase_ = static_cast<const uint8_t*>(view);
    fileSize_ = size;
    return ImageOk;
}

int ImageView::unmap() {
    // A repeated call stops here, so no handle is closed twice.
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
