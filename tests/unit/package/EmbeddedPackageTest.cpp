#include "package/EmbeddedPackage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "package/PackageArchive.h"
#include "tests/unit/core/ScratchDir.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

namespace {

std::string besideThisProgram(const char* name) {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string own(path, length);
    return own.substr(0, own.find_last_of("\\/") + 1) + name;
}

// Runs `program report` and answers what it wrote into the report.
std::string runProbe(const std::string& program, const std::string& report) {
    std::string commandLine = "\"" + program + "\" \"" + report + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process))
        return "cannot start";
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Bytes written = readFileBytes(report);
    return std::string(written.begin(), written.end());
}

}  // namespace

// The test program itself carries no package: both calls fail, and the
// second does not try again.
TEST(EmbeddedPackage, ThisProgramHasNoPackage) {
    EmbeddedPackage embedded;
    EXPECT_FALSE(embedded.open());
    EXPECT_FALSE(embedded.open());
    EXPECT_EQ(embedded.archive(), nullptr);
    EXPECT_STRNE(embedded.fault(), "");
}

// A copy of the probe with a package appended, as lyrenta-pack builds a
// setup, started as its own process. The archive is read while the CRC
// runs and handed out after only when the CRC matched; a refused package
// names the check that refused it (start-up traces it), a damaged one its
// CRC also when the damage breaks the header first.
TEST(EmbeddedPackage, SetupOpensItsOwnPackageOnce) {
    ScratchDir scratch;
    const std::string probe = besideThisProgram("embedded_probe.exe");
    const Bytes stub = readFileBytes(probe);
    ASSERT_GT(stub.size(), 1024u) << probe;

    Bytes package = testpkg::buildV2(
        {testpkg::stored("/date", "Mon Mar 22 11:05:17 2004\n"),
         testpkg::compressed("/hello.txt",
                             testpkg::bytesOf("hello from the package"))});
    Bytes damaged = testpkg::makeSetup(stub, package);
    damaged[stub.size() + package.size() / 2] ^= 0x10;
    // A byte of the package's magic: no reader takes it for a package.
    Bytes damagedHeader = testpkg::makeSetup(stub, package);
    damagedHeader[stub.size() + 1] ^= 0x01;
    Bytes emptyPackage = stub;
    Bytes emptyTrailer = testpkg::trailer(0, 0xFFFFFFFFu);
    emptyPackage.insert(emptyPackage.end(), emptyTrailer.begin(),
                        emptyTrailer.end());

    struct Case {
        const char* label;
        Bytes program;
        std::string report;
    };
    const Case cases[] = {
        {"packaged", testpkg::makeSetup(stub, package),
         "1 1 1 1\nhello from the package"},
        {"bytes after the trailer",
         testpkg::makeSetup(stub, package, Bytes(500, 0)),
         "1 1 1 1\nhello from the package"},
        {"bare stub", stub, "0 0 0 1\nno trailer within the search window"},
        {"damaged package", damaged, "1 0 0 0\nthe package CRC does not match"},
        {"damaged header", damagedHeader,
         "0 0 0 1\nthe package CRC does not match"},
        {"empty package", emptyPackage,
         "0 0 0 1\nthe package directory cannot be read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string program =
            scratch.file("setup" + std::to_string(n) + ".exe");
        std::string report =
            scratch.file("report" + std::to_string(n) + ".txt");
        ++n;
        writeFileBytes(program, c.program);
        EXPECT_EQ(runProbe(program, report), c.report) << c.label;
    }
}
