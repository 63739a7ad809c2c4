#include "core/PersistFile.h"

#include <objidl.h>

#include "core/ComPtr.h"

HRESULT saveToFile(IUnknown* object, const char* path) {
    ComPtr<IPersistFile> file;
    HRESULT result = object->QueryInterface(IID_IPersistFile, file.putVoid());
    if (FAILED(result)) return result;
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    return file->Save(widePath, TRUE);
}
