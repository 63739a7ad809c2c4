// A stand-in for the setup in the embedded-package tests: the test copies it,
// appends a package to the copy and runs it. It opens its own embedded
// package in start-up's two steps, then at once, and writes what it saw into
// the file named by its argument: "started checked opened same-archive", a
// newline, then the bytes of "/hello.txt", or the check that refused the
// package.
#include <cstdio>

#include "package/EmbeddedPackage.h"
#include "package/PackageArchive.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    EmbeddedPackage embedded;
    const bool started = embedded.start();
    PackageArchive* whileChecking = embedded.archive();
    const bool checked = embedded.check();
    const bool opened = embedded.open();
    PackageArchive* archive = embedded.archive();
    std::FILE* report = std::fopen(argv[1], "wb");
    if (report == nullptr) return 3;
    std::fprintf(report, "%d %d %d %d\n", started, checked, opened,
                 archive == whileChecking);
    if (archive != nullptr) {
        uint32_t size = 0;
        EntryData hello(archive->loadEntry("/hello.txt", &size));
        if (hello) std::fwrite(hello.get(), 1, size, report);
    } else {
        std::fputs(embedded.fault(), report);
    }
    std::fclose(report);
    return 0;
}
