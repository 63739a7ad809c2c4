// A stand-in for the setup in the embedded-package tests: the test copies it,
// appends a package to the copy and runs it. It opens its own embedded
// package twice and writes what it saw into the file named by its argument:
// "first second same-archive", a newline, then the bytes of "/hello.txt",
// or the check that refused the package.
#include <cstdio>

#include "package/EmbeddedPackage.h"
#include "package/PackageArchive.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    EmbeddedPackage embedded;
    bool first = embedded.open();
    PackageArchive* firstArchive = embedded.archive();
    bool second = embedded.open();
    PackageArchive* secondArchive = embedded.archive();
    std::FILE* report = std::fopen(argv[1], "wb");
    if (report == nullptr) return 3;
    std::fprintf(report, "%d %d %d\n", first, second,
                 firstArchive == secondArchive);
    if (firstArchive != nullptr) {
        uint32_t size = 0;
        EntryData hello(firstArchive->loadEntry("/hello.txt", &size));
        if (hello) std::fwrite(hello.get(), 1, size, report);
    } else {
        std::fputs(embedded.fault(), report);
    }
    std::fclose(report);
    return 0;
}
