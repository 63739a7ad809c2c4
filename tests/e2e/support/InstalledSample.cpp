#include "tests/e2e/support/InstalledSample.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>

#include "core/RegistryKey.h"
#include "tests/e2e/startup/ChildProcess.h"

std::string installed(const std::string& relative) {
    return std::string(InstallDir) + "\\" + relative;
}

std::string setupPath(const char* name) {
    const char* setups = std::getenv("LYRENTA_SETUPS");
    return setups != nullptr ? windowsPath(setups) + "\\" + name
                             : std::string(name);
}

std::string payloadPath() {
    const char* payload = std::getenv("LYRENTA_SAMPLE_PAYLOAD");
    return payload != nullptr ? windowsPath(payload) : std::string();
}

std::string withNul(const std::string& text) {
    return text + std::string(1, '\0');
}

std::string registryBytes(HKEY root, const char* key, const char* value,
                          DWORD* type) {
    RegistryKey open;
    if (open.open(root, key) != ERROR_SUCCESS) return "<missing>";
    std::string bytes;
    if (open.queryBytes(value, &bytes, type) != ERROR_SUCCESS)
        return "<missing>";
    return bytes;
}

void listFiles(const std::string& directory, const std::string& relative,
               std::vector<std::string>* files) {
    WIN32_FIND_DATAA found;
    const std::string base =
        relative.empty() ? directory : directory + "\\" + relative;
    HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path =
            relative.empty() ? name : relative + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listFiles(directory, path, files);
        else
            files->push_back(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

Link readLink(const std::string& path) {
    Link link;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return link;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile,
                                            reinterpret_cast<void**>(&file)))) {
        std::wstring wide(path.begin(), path.end());
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char text[MAX_PATH] = {};
            if (SUCCEEDED(shellLink->GetPath(text, MAX_PATH, nullptr, 0)))
                link.target = text;
            char description[1024] = {};
            if (SUCCEEDED(
                    shellLink->GetDescription(description, sizeof description)))
                link.description = description;
        }
        file->Release();
    }
    shellLink->Release();
    return link;
}

std::string shellFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

HWND waitForWindow(const char* className, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowA(className, nullptr);
        if (window != nullptr) return window;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(20);
    }
}
