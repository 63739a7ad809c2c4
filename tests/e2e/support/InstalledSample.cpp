/*
 * Reads back what a setup left on the machine, so that tests can compare it with what they expect:
 * files, registry values, shell links and the resources inside program files. The lookups report a
 * failure through their result, as an empty string, an empty list, a null window or "<missing>",
 * so it shows up in the test's own comparison. The resource readers share ResourceFile, which maps
 * a program without running it, and the paths to the test inputs come from environment variables.
 */
#include "tests/e2e/support/InstalledSample.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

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
    // Built by count, because appending the literal "\0" would add nothing. "abc" becomes 4 bytes,
    // the form of a registry string stored with its terminator.
    return text + std::string(1, '\0');
}

std::string registryBytes(HKEY root, const char* key, const char* value,
                          DWORD* type) {
    RegistryKey open;
    // A key that does not open and a value that cannot be read give the same marker, which keeps
    // both apart from a value that exists but is empty. `type` is not written when the key does
    // not open.
    if (open.open(root, key) != ERROR_SUCCESS) return "<missing>";
    std::string bytes;
    if (open.queryBytes(value, &bytes, type) != ERROR_SUCCESS)
        return "<missing>";
    return bytes;
}

// Calls itself for each subfolder with `directory` unchanged and `relative` grown, so a file x in
// skins is listed as skins\x. Names are appended to `files` without clearing it, in the order the
// system returns them; empty folders leave no entry.
void listFiles(const std::string& directory, const std::string& relative,
               std::vector<std::string>* files) {
    WIN32_FIND_DATAA found;
    const std::string base =
        relative.empty() ? directory : directory + "\\" + relative;
    HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        // Following these two entries would make the recursion go round in the same folders.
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
        // IPersistFile takes a wide path. Each byte becomes one wide character, which fits ASCII
        // paths.
        std::wstring wide(path.begin(), path.end());
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char text[MAX_PATH] = {};
            // Each field is filled only when its own call succeeds, so one that cannot be read
            // stays empty without losing the others.
            if (SUCCEEDED(shellLink->GetPath(text, MAX_PATH, nullptr, 0)))
                link.target = text;
            char description[1024] = {};
            if (SUCCEEDED(
                    shellLink->GetDescription(description, sizeof description)))
                link.description = description;
            char folder[MAX_PATH] = {};
            if (SUCCEEDED(shellLink->GetWorkingDirectory(folder, MAX_PATH)))
                link.workingFolder = folder;
        }
        file->Release();
    }
    shellLink->Release();
    return link;
}

std::string versionString(const std::string& program, const char* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    if (size == 0) return std::string();
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(program.c_str(), 0, size, block.data()))
        return std::string();
    char* text = nullptr;
    UINT length = 0;
    // Version strings are grouped by language and code page in hex: 0409 is US English, 04b0 is
    // 1200, Unicode. Strings stored only under another pair are not found.
    const std::string query =
        std::string("\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueA(block.data(), query.c_str(),
                        reinterpret_cast<void**>(&text), &length) ||
        text == nullptr)
        return std::string();
    // `text` points into `block`, so the returned string must be copied from it before the block
    // goes away.
    return text;
}

namespace {

// A program's resources, loaded as data only.
class ResourceFile {
public:
    explicit ResourceFile(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ResourceFile() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    // Returns a copy, so the result outlives the module; manifestText() relies on this, as its
    // ResourceFile is gone when it returns. The length comes from the resource's size, so zero
    // bytes inside are kept.
    std::string bytes(LPCSTR name, LPCSTR type) const {
        if (module_ == nullptr) return std::string();
        HRSRC found = FindResourceA(module_, name, type);
        if (found == nullptr) return std::string();
        const void* data = LockResource(LoadResource(module_, found));
        if (data == nullptr) return std::string();
        return std::string(static_cast<const char*>(data),
                           SizeofResource(module_, found));
    }

private:
    HMODULE module_;
};

}  // namespace

std::string manifestText(const std::string& program) {
    // Type 24 is RT_MANIFEST, and id 1 is the one a program's own manifest carries.
    return ResourceFile(program).bytes(MAKEINTRESOURCEA(1),
                                       MAKEINTRESOURCEA(24));
}

std::vector<std::string> iconImages(const std::string& program, int iconId) {
    ResourceFile file(program);
    // Type 14 is RT_GROUP_ICON, the list of images; type 3 below is RT_ICON, a single image.
    const std::string group =
        file.bytes(MAKEINTRESOURCEA(iconId), MAKEINTRESOURCEA(14));
    std::vector<std::string> images;
    // The group's header (6 bytes) counts its entries of 14 bytes, each
    // ending in the id of its image.
    if (group.size() < 6) return images;
    const unsigned count =
        unsigned(uint8_t(group[4])) | unsigned(uint8_t(group[5])) << 8;
    // Stops at the last entry that fits entirely, whatever the header counts. For i = 1 the group
    // needs 34 bytes, and the id lies at offsets 32 and 33, low byte first. An image that is
    // missing adds an empty string, so positions still match the entries.
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const size_t at = 6 + 14 * i + 12;
        const int id = int(uint8_t(group[at])) | int(uint8_t(group[at + 1]))
                                                     << 8;
        images.push_back(file.bytes(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3)));
    }
    return images;
}

std::string shellFolder(int csidl) {
    char path[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks for the folder's present location, not its default one.
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

HWND waitForWindow(const char* className, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Matches by class alone, whatever the title and whichever process owns the window. The
        // search comes before the time check, so a timeout of 0 still looks once.
        HWND window = FindWindowA(className, nullptr);
        if (window != nullptr) return window;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(20);
    }
}
