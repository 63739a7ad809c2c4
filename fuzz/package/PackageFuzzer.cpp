// libFuzzer target for everything that reads a package from outside bytes:
// the trailer search (with the certificate table of signed images), the CRC,
// the directory of both container versions, and loading every entry.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "package/ImageView.h"
#include "package/PackageArchive.h"

namespace {

volatile uint8_t sink;

void loadEverything(uint8_t* bytes, uint32_t length) {
    ByteStream stream;
    if (!stream.attachMemory(bytes, length, nullptr)) return;
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    if (!archive) return;
    const PackageDirectory* directory = archive->directory();
    if (directory == nullptr || archive->formatVersion() == 0) __builtin_trap();
    for (uint32_t i = 0; i <= directory->entryCount; ++i) {
        uint32_t size = 0;
        EntryData data(archive->loadEntryAt(i, &size));
        uint8_t sum = 0;
        for (uint32_t k = 0; data && k < size; ++k) sum ^= data[k];
        sink = sum;
        if (i == directory->entryCount || directory->entries[i].isNumbered())
            continue;
        const char* name = directory->entries[i].name.c_str();
        if (!archive->entryExists(name)) __builtin_trap();
        EntryData byName(archive->loadEntry(name, &size));
        if (byName && size > 0) sink = byName[size - 1];
    }
    // Every load puts the shared position back at the origin.
    if (stream.seek(0, SeekCurrent) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    // A copy of exactly the input's size, so that the sanitizer sees any
    // read past its end.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    if (locatePackageIn(bytes.data(), uint32_t(size), &package, &length) ==
        ImageOk) {
        std::vector<uint8_t> inner(package, package + length);
        loadEverything(inner.data(), length);
    }
    // The CRC keeps almost every mutation from the container reader: read
    // the input as a bare package too.
    loadEverything(bytes.data(), uint32_t(size));
    return 0;
}
