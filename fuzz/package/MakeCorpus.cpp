// Writes the seed corpus of fuzz_package into the folder given as argument
// (fuzz/package/corpus/): bare packages of both versions, setups with their
// trailer, a signed-looking PE image, and a package whose records all
// share one blob. Run it again after changing the test package builder:
//   build/pkg-fuzz/bin/package_corpus_writer fuzz/package/corpus
#include <cstdio>
#include <string>

#include "tests/unit/package/TestPackages.h"

using namespace testpkg;

namespace {

bool writeSeed(const std::string& folder, const char* name, const Bytes& b) {
    std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), file) == b.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Entry> entries = {
        stored("/date", "Mon Mar 22 11:05:17 2004\n"),
        compressed("/res/installoptions.xml", textBytes(600, 1)),
        stored("/files/system/english.lng", "[lang]\nname=English\n"),
        compressed("/files/help_en/01.htm", textBytes(300, 2)),
        numbered(3, bytesOf("numbered")),
        stored("/files/empty", Bytes{})};
    const Bytes v2 = buildV2(entries);
    std::vector<Entry> v1Entries;
    for (const Entry& e : entries)
        if (!(e.flags & 0x2)) v1Entries.push_back(e);
    const Bytes v1 = buildV1(v1Entries);

    // Every record on one compressed blob: a small package that inflates
    // far beyond its size when each entry is loaded.
    std::vector<Entry> shared = {compressed("/files/0", Bytes(65536, 'z'))};
    for (int i = 1; i < 64; ++i) {
        Entry again = shared[0];
        again.name = "/files/" + std::to_string(i);
        again.data.clear();
        again.offset = 0;
        again.storedSize = uint32_t(shared[0].data.size());
        shared.push_back(again);
    }

    Bytes signedImage = makeSetup(peHeaders(PeLayout{}), v2);
    uint32_t tableStart = uint32_t(signedImage.size());
    Bytes forged = makeSetup(Bytes(8, 0), buildV2({stored("/date", "x")}));
    signedImage.insert(signedImage.end(), forged.begin(), forged.end());
    setSecurityDirectory(signedImage, 0x10B, tableStart,
                         uint32_t(signedImage.size() - tableStart));

    // Certificate tables that start within the first search window: right
    // behind a small setup's trailer, and inside the PE headers themselves.
    Bytes earlyTable =
        makeSetup(peHeaders(PeLayout{}), buildV2({stored("/date", "early")}));
    uint32_t earlyStart = uint32_t(earlyTable.size());
    earlyTable.insert(earlyTable.end(), 64, 0x30);
    setSecurityDirectory(earlyTable, 0x10B, earlyStart,
                         uint32_t(earlyTable.size() - earlyStart));
    Bytes tableInHeaders = peHeaders(PeLayout{});
    tableInHeaders.insert(tableInHeaders.end(), 64, 0x30);
    setSecurityDirectory(tableInHeaders, 0x10B, 0x200,
                         uint32_t(tableInHeaders.size() - 0x200));

    struct Seed {
        const char* name;
        Bytes bytes;
    };
    const Seed seeds[] = {
        {"v2.daf", v2},
        {"v1.daf", v1},
        {"empty-v2.daf", buildV2({})},
        {"setup-v2.bin", makeSetup(Bytes(64, 'M'), v2, Bytes(5, 0))},
        {"setup-v1.bin", makeSetup(Bytes(64, 'M'), v1)},
        {"signed-pe.bin", signedImage},
        {"signed-early-table.bin", earlyTable},
        {"signed-table-in-headers.bin", tableInHeaders},
        {"empty-trailer.bin", trailer(0, 0xFFFFFFFFu)},
        {"shared-blob.daf", buildV2(shared)},
    };
    for (const Seed& seed : seeds) {
        if (!writeSeed(folder, seed.name, seed.bytes)) {
            std::fprintf(stderr, "%s/%s: cannot write\n", folder.c_str(),
                         seed.name);
            return 1;
        }
    }
    return 0;
}
