// The floor of the installation benchmark: the least a setup must do to
// install its payload. It maps a setup, checks its CRC, inflates every
// "/files/" entry and writes it below a folder; no wizard, no registry, no
// shortcuts, no overwrite questions.
//
//   bench_floor.exe SETUP FOLDER
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

namespace {

constexpr char PayloadPrefix[] = "/files/";
constexpr size_t PayloadPrefixLength = sizeof PayloadPrefix - 1;

// Creates every level of `folder`; the last folder made is remembered so
// that the files of one folder cost one check.
void createFolders(const std::string& folder, std::string& lastMade) {
    if (folder == lastMade) return;
    for (size_t slash = folder.find('\\', 3); slash != std::string::npos;
         slash = folder.find('\\', slash + 1))
        CreateDirectoryA(folder.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    lastMade = folder;
}

bool writeWhole(const std::string& path, const uint8_t* data, uint32_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, data, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_floor SETUP FOLDER\n");
        return 2;
    }
    ImageView image;
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    if (image.mapFile(argv[1]) != ImageOk ||
        image.locatePackage(&package, &length) != ImageOk) {
        std::fprintf(stderr, "bench_floor: %s is not a setup\n", argv[1]);
        return 2;
    }
    ByteStream stream;
    stream.attachMemory(const_cast<uint8_t*>(package), length, nullptr);
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    if (!archive) return 2;

    std::string target = argv[2];
    if (target.back() != '\\') target += '\\';
    std::string lastMade;
    const PackageDirectory* directory = archive->directory();
    for (uint32_t i = 0; i < directory->entries.size(); ++i) {
        const PackageEntry& entry = directory->entries[i];
        if (entry.isNumbered() ||
            entry.name.compare(0, PayloadPrefixLength, PayloadPrefix) != 0)
            continue;
        std::string path = target + entry.name.substr(PayloadPrefixLength);
        for (char& c : path)
            if (c == '/') c = '\\';
        createFolders(path.substr(0, path.rfind('\\')), lastMade);
        uint32_t size = 0;
        EntryData data(archive->loadEntryAt(i, &size));
        if (!data) continue;
        if (!writeWhole(path, data.get(), size)) {
            std::fprintf(stderr, "bench_floor: cannot write %s\n",
                         path.c_str());
            return 1;
        }
    }
    return 0;
}
