/*
 * Supplies the surroundings of the wizard tests: packages laid out in memory, a shell that records
 * requests instead of carrying them out, and registry roots and folders that take an
 * installation's writes. A TestPackage is filled with add and its variants and then opened;
 * archive() is null and bytes() empty before that. RedirectedRoot and ScratchDirectory act in
 * their constructors and undo it in their destructors, so the order in which a holder creates and
 * drops them matters.
 */
#include "tests/gui/wizard/WizardTestKit.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/gui/support/TestPaths.h"
#include "core/DeleteTree.h"

#include <shlobj.h>

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty string as an empty file; ask fileExists to
    // tell them apart.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string sampleFile(const std::string& relative) {
    std::string path = environmentDirectory("LYRENTA_SOURCE_DIR") + "\\sample";
    // Takes names with or without a leading slash: "/res/license_english" and
    // "res/license_english" both end in \sample\res\license_english.
    if (relative.empty() || relative[0] != '/') path += '\\';
    for (char c : relative) path += c == '/' ? '\\' : c;
    return readWholeFile(path);
}

void TestPackage::add(const std::string& name, const std::string& bytes) {
    PackedData data;
    PackageWriter::packData(reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size(), 6, &data);
    writer_.addNamed(name, std::move(data));
}

void TestPackage::addSample(const std::string& name) {
    // A missing sample file raises no error here; it becomes an entry without bytes.
    add(name, sampleFile(name));
}

void TestPackage::addWizardEntries(const std::string& defaultsAttributes,
                                   bool withDate) {
    // Danish has a language file but no licence or help entry of its own here.
    for (const char* name :
         {"/files/system/english.lng", "/files/system/deutsch.lng",
          "/files/system/dansk.lng", "/res/license_english",
          "/res/license_deutsch", "/files/help_en/01.htm",
          "/files/help_de/01.htm", "/files/images/doclogo.jpg"})
        addSample(name);
    if (withDate) add("/date", TestBuildDate);
    // The attributes are pasted into the XML unescaped, so the caller passes them ready quoted:
    // wma="yes" gives <Defaults wma="yes"/>.
    add("/res/installoptions.xml", "<InstallOptions name=\"test\"><Defaults " +
                                       defaultsAttributes +
                                       "/></InstallOptions>");
}

bool TestPackage::open() {
    if (!writer_.build(&bytes_)) return false;
    if (!stream_.attachMemory(bytes_.data(), uint32_t(bytes_.size()), nullptr))
        return false;
    // The archive is given stream_, which was given the address of bytes_. Their order of
    // declaration in the class destroys the archive first and the bytes last.
    archive_.reset(PackageArchive::openArchive(stream_));
    return archive_ != nullptr;
}

// The package must have been opened, since its bytes are empty until then. The trailer is computed
// from the package alone: a stub of 1000 bytes and a package of 500 give 1524 bytes, with the
// trailer at 1500.
std::vector<uint8_t> setupImage(const std::vector<uint8_t>& stub,
                                const TestPackage& package) {
    std::vector<uint8_t> setup = stub;
    const std::vector<uint8_t>& bytes = package.bytes();
    setup.insert(setup.end(), bytes.begin(), bytes.end());
    uint8_t trailer[24];
    PackageWriter::makeTrailer(bytes.data(), uint32_t(bytes.size()), trailer);
    setup.insert(setup.end(), trailer, trailer + sizeof trailer);
    return setup;
}

size_t FakeShell::boxCount() const {
    // The worker's thread may be adding a box at this moment, so a test that polls during a run
    // counts through here instead of reading `boxes`.
    std::lock_guard<std::mutex> guard(boxesLock_);
    return boxes.size();
}

int FakeShell::messageBox(HWND owner, const char* text, const char* caption,
                          UINT type) {
    {
        // The lock ends with this block, before the wait below; otherwise boxCount would hang for
        // as long as a box is held.
        std::lock_guard<std::mutex> guard(boxesLock_);
        boxes.push_back({owner, text != nullptr ? text : "",
                         caption != nullptr ? caption : "", type});
    }
    if (holdBoxes != nullptr) WaitForSingleObject(holdBoxes, 10000);
    return nextAnswer;
}

bool FakeShell::execute(HWND owner, const char* verb, const char* file,
                        const char* parameters, const char* directory,
                        int show) {
    // The owner and the directory are not recorded, so tests cannot check them.
    executed.push_back({verb != nullptr ? verb : "",
                        file != nullptr ? file : "",
                        parameters != nullptr ? parameters : "", show});
    return true;
}

bool FakeShell::executeEx(SHELLEXECUTEINFOA* info) {
    started.push_back({info->lpVerb != nullptr ? info->lpVerb : "",
                       info->lpFile != nullptr ? info->lpFile : "",
                       info->lpParameters != nullptr ? info->lpParameters : "",
                       info->nShow});
    // Cleared first, so a caller that is refused finds no stale handle. The request is recorded in
    // either case.
    info->hProcess = nullptr;
    if (!startsProcess) return false;
    // A real handle the caller may wait on and must close: this process.
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                    GetCurrentProcess(), &info->hProcess, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return true;
}

bool FakeShell::programFilesFolder(char* path) {
    if (programFiles.empty()) return false;
    std::strcpy(path, programFiles.c_str());
    return true;
}

bool FakeShell::browseForFolder(HWND owner, const char* title, char* path) {
    // Recorded before the answer, so a browser that the user cancels is counted too.
    browsed.push_back({owner, title != nullptr ? title : ""});
    if (browsedFolder.empty()) return false;
    // Writes up to MAX_PATH characters with the NUL, so the caller's buffer must be that large; a
    // longer folder is cut to 259 characters.
    lstrcpynA(path, browsedFolder.c_str(), MAX_PATH);
    return true;
}

RedirectedRoot::RedirectedRoot(HKEY root, const char* name) : root_(root) {
    // The process id keeps test programs that run at the same time apart: process 1234 with
    // "wizard-user" uses Software\LyrentaTests\1234-wizard-user. Within one process, each live
    // object needs its own name.
    path_ = "Software\\LyrentaTests\\" + std::to_string(GetCurrentProcessId()) +
            "-" + name;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
        key_ = nullptr;
        return;
    }
    if (RegOverridePredefKey(root_, key_) != ERROR_SUCCESS) {
        RegCloseKey(key_);
        // A null key_ is what ok() reports as failure, and it tells the destructor that there is
        // nothing to restore.
        key_ = nullptr;
    }
}

RedirectedRoot::~RedirectedRoot() {
    if (key_ == nullptr) return;
    // The redirection ends before the delete: for HKEY_CURRENT_USER itself, path_ would otherwise
    // be looked up inside the redirected key.
    RegOverridePredefKey(root_, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

bool writeRegistryString(HKEY root, const char* key, const char* name,
                         const char* value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(opened, name, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value),
                                 DWORD(std::strlen(value) + 1));
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

ScratchDirectory::ScratchDirectory(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so none is added here.
    path_ = std::string(temp) + "lyrenta-" + name + "-" +
            std::to_string(GetCurrentProcessId());
    // Process ids are used again, so a directory left by an earlier run may bear this name; it is
    // removed to start empty.
    deleteTree(path_.c_str(), true);
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchDirectory::~ScratchDirectory() {
    deleteTree(path_.c_str(), true);
}

ScratchInstallFolders::ScratchInstallFolders(const std::string& root)
    : root_(root) {
    // CreateDirectoryA makes only the last level of a path, so the root must exist already.
    for (const char* name : {"system", "startmenu", "desktop", "appdata"})
        CreateDirectoryA(folder(name).c_str(), nullptr);
}

bool ScratchInstallFolders::systemDirectory(std::string* path) {
    *path = folder("system");
    return true;
}

std::string ScratchInstallFolders::temporaryFolder() {
    return temporary.empty() ? InstallFolders::temporaryFolder()
                             : temporary + "\\";
}

bool ScratchInstallFolders::shellFolder(int csidl, HWND, std::string* path) {
    switch (csidl) {
    case CSIDL_STARTMENU: *path = folder("startmenu"); return true;
    case CSIDL_DESKTOPDIRECTORY: *path = folder("desktop"); return true;
    case CSIDL_APPDATA: *path = folder("appdata"); return true;
    // Any other folder fails, so an installation that asks for one is not sent to a real folder of
    // the machine.
    default: return false;
    }
}
