/*
 * Saves a COM object under a wide copy of its path, then reads the file's size and time back for
 * the recorder.
 */
#include "core/PersistFile.h"

#include <objidl.h>

#include <cstdint>

#include "core/ChangeRecorder.h"
#include "core/ComPtr.h"

namespace {

// Joins two 32-bit halves: high 1 and low 5 give 4294967301.
uint64_t joined(DWORD high, DWORD low) {
    return (uint64_t(high) << 32) | low;
}

}  // namespace

HRESULT saveToFile(IUnknown* object, const char* path,
                   ChangeRecorder* recorder) {
    ComPtr<IPersistFile> file;
    HRESULT result = object->QueryInterface(IID_IPersistFile, file.putVoid());
    if (FAILED(result)) return result;
    WCHAR widePath[MAX_PATH];
    // Zero also means that the path with its NUL does not fit into MAX_PATH characters.
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    // Must be asked before Save, after which the file exists either way.
    const bool existed = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    result = file->Save(widePath, TRUE);
    if (FAILED(result) || recorder == nullptr) return result;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // If this fails, the save still counts as successful but nothing is recorded.
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        recorder->linkWritten(path, existed,
                              joined(data.nFileSizeHigh, data.nFileSizeLow),
                              joined(data.ftLastWriteTime.dwHighDateTime,
                                     data.ftLastWriteTime.dwLowDateTime));
    return result;
}
