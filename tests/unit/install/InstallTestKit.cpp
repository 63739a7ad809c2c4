/*
 * Supplies what install tests use in place of the real system: recorded message boxes with
 * scripted answers, shell folders below a scratch directory, packages built in memory, and file
 * helpers. The InstallTest fixture creates the recorder and the folders for each test, hands them
 * to the code under test through services(), and deletes the files again at the end. A
 * MemoryPackage is filled first and then opened, since open() builds the archive from the entries
 * added so far; EnglishCatalog follows that order with sample files.
 */
#include "tests/unit/install/InstallTestKit.h"

#include <shlobj.h>

#include <fstream>
#include <iterator>

#include "tests/gui/support/TestPaths.h"

int BoxRecorder::show(HWND owner, const char* text, const char* caption,
                      UINT type) {
    boxes.push_back({owner, text != nullptr ? text : "",
                     caption != nullptr ? caption : "", type});
    // The box is recorded before the signal, so whoever waits for it finds it in the list. The
    // wait for release ends after 20 seconds, so a test that never releases it doesn't hang here.
    if (reached != nullptr) SetEvent(reached);
    if (release != nullptr) WaitForSingleObject(release, 20000);
    // Answers are used up in order; once they run out, or if none were given, the default is
    // returned.
    if (answers.empty()) return defaultAnswer;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

ScratchFolders::ScratchFolders(const std::string& root)
    : system(root + "\\windows\\system32"),
      startMenu(root + "\\profile\\Start Menu"),
      desktop(root + "\\profile\\Desktop"),
      appData(root + "\\profile\\Application Data") {
    for (const std::string* folder : {&system, &startMenu, &desktop, &appData})
        SHCreateDirectoryExA(nullptr, folder->c_str(), nullptr);
}

bool ScratchFolders::systemDirectory(std::string* path) {
    if (system.empty()) return false;
    *path = system;
    return true;
}

bool ScratchFolders::sharedSystemLibraryPath(std::string* path) {
    if (system.empty()) return false;
    *path = system + "\\lyrshared.dll";
    return true;
}

bool ScratchFolders::shellFolder(int csidl, HWND owner, std::string* path) {
    // Recorded and announced before the folder is chosen, so failed lookups are listed too and
    // onLookUp can still change or empty a folder for this very call.
    lookedUp.push_back(csidl);
    if (onLookUp) onLookUp(csidl);
    const std::string* folder = csidl == CSIDL_STARTMENU          ? &startMenu
                                : csidl == CSIDL_DESKTOPDIRECTORY ? &desktop
                                : csidl == CSIDL_APPDATA          ? &appData
                                                                  : nullptr;
    if (folder == nullptr || folder->empty()) return false;
    *path = *folder;
    return true;
}

void MemoryPackage::add(const std::string& name, const std::string& bytes) {
    PackedData data;
    PackageWriter::packData(reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size(), 6, &data);
    writer_.addNamed(name, std::move(data));
}

void MemoryPackage::addDamaged(const std::string& name) {
    PackedData data;
    data.bytes = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF};  // no valid deflate
    data.compressed = true;
    data.unpackedSize = 6;
    writer_.addNamed(name, std::move(data));
}

void MemoryPackage::addNumbered(uint32_t number, const std::string& bytes) {
    writer_.addNumbered(
        number,
        PackageWriter::storedData(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void MemoryPackage::addSample(const std::string& name) {
    std::string path = sourceDirectory() + "\\sample";
    // A name such as "/res/license_english" starts with a slash, which becomes the separator after
    // "sample".
    for (char c : name) path += c == '/' ? '\\' : c;
    add(name, readFileBytes(path));
}

void MemoryPackage::addWholeSample() {
    const std::string sample = sourceDirectory() + "\\sample";
    for (const char* folder : {"res", "files"}) {
        for (std::string file : filesBelow(sample + "\\" + folder)) {
            std::string name = std::string("/") + folder + "/" + file;
            // filesBelow gives backslashes while package names use slashes; addSample turns them
            // back to find the file on disk.
            for (char& c : name)
                if (c == '\\') c = '/';
            addSample(name);
        }
    }
    addSample("/date");
}

bool MemoryPackage::open() {
    if (!writer_.build(&bytes_)) return false;
    if (!stream_.attachMemory(bytes_.data(), uint32_t(bytes_.size()), nullptr))
        return false;
    archive_.reset(PackageArchive::openArchive(stream_));
    return archive_ != nullptr;
}

EnglishCatalog::EnglishCatalog() {
    package_.addSample("/files/system/english.lng");
    package_.addSample("/res/license_english");
    // catalog_ stays null if the package can't be opened.
    if (!package_.open()) return;
    catalog_.reset(
        new PackageLanguageCatalog(package_.archive(), discoveryBoxes_));
    catalog_->selectFallbackLanguage("english");
    catalog_->selectLanguage("english");
}

std::string sourceDirectory() {
    return environmentDirectory("LYRENTA_SOURCE_DIR");
}

std::string binaryDirectory() {
    return environmentDirectory("LYRENTA_BINARY_DIR");
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as empty, so callers can't tell it from an empty one.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

bool isDirectory(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns files only, as paths relative to the directory: a file b.txt in its subfolder a comes
// back as "a\b.txt". Empty subfolders leave no trace.
std::vector<std::string> filesBelow(const std::string& directory) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : filesBelow(directory + "\\" + name))
                files.push_back(name + "\\" + inner);
        } else {
            files.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

void InstallTest::SetUp() {
    WineSettingsTest::SetUp();
    // ready_ is not set when the base set-up failed, so TearDown does not touch a scratch folder
    // that may not be there.
    if (HasFatalFailure()) return;
    ready_ = true;
    boxes_.reset(new BoxRecorder);
    folders_.reset(new ScratchFolders(scratch().path()));
}

namespace {

// Empties `directory`, read-only files included. A file the shell has just
// written may stay open for a moment (a link being saved): each removal is
// tried again for up to a second, so that no test leaves files behind.
void emptyDirectory(const std::string& directory) {
    for (const std::string& file : filesBelow(directory)) {
        const std::string path = directory + "\\" + file;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        for (int attempt = 0; attempt < 50 && !DeleteFileA(path.c_str());
             ++attempt)
            Sleep(20);
    }
}

}  // namespace

// The folders and boxes are borrowed: their pointers are valid only until TearDown resets the
// owners.
InstallServices InstallTest::services() {
    InstallServices services;
    services.folders = folders_.get();
    services.boxes = boxes_.get();
    services.trace = &traces_;
    return services;
}

void InstallTest::TearDown() {
    folders_.reset();
    boxes_.reset();
    // Only files go here, the folders stay. This has to run before the base class tears down, as
    // it still asks for the scratch path.
    if (ready_) emptyDirectory(scratch().path());
    WineSettingsTest::TearDown();
}
