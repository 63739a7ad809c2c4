#include "package/ImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "tests/unit/core/ScratchDir.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

// Authenticode signatures made by osslsigncode with a certificate made for
// the test: a signed setup must still find its package, and nothing added
// inside the certificate table (which the signature does not cover) may
// replace it.
namespace {

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string shellQuoted(const std::string& path) {
    return "'" + path + "'";
}

struct CertificateTable {
    uint32_t start = 0;
    uint32_t size = 0;
    uint32_t directoryAt = 0;  // file offset of the security directory
};

// Read here independently of the code under test.
CertificateTable certificateTableOf(const Bytes& file) {
    CertificateTable table;
    uint32_t pe = testpkg::peek32(file, 0x3C);
    uint32_t optional = pe + 24;
    uint16_t magic = uint16_t(file[optional] | file[optional + 1] << 8);
    table.directoryAt = optional + (magic == 0x20B ? 112 : 96) + 4 * 8;
    table.start = testpkg::peek32(file, table.directoryAt);
    table.size = testpkg::peek32(file, table.directoryAt + 4);
    return table;
}

struct Opened {
    int code = 0;
    std::string date;  // the "/date" entry, when the package opened
};

Opened openSetup(const std::string& path) {
    Opened out;
    ImageView view;
    out.code = view.mapFile(path.c_str());
    if (out.code != ImageOk) return out;
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    out.code = view.locatePackage(&package, &length);
    if (out.code != ImageOk) return out;
    ByteStream stream;
    stream.attachMemory(const_cast<uint8_t*>(package), length, nullptr);
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    if (!archive) return out;
    uint32_t size = 0;
    EntryData date(archive->loadEntry("/date", &size));
    if (date) out.date = testpkg::textOf(date.get(), size);
    return out;
}

const char* const GenuineDate = "Mon Mar 22 11:05:17 2004\n";

}  // namespace

class SignedSetup : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("osslsigncode --version") != 0)
            GTEST_SKIP() << "osslsigncode is not installed";
        stub = readFileBytes(LYRENTA_SIGNING_STUB);
        ASSERT_GT(stub.size(), 512u) << "stub " << LYRENTA_SIGNING_STUB;
        // A throw-away signing key and certificate, and certificates to make
        // the signature as large as a timestamped one.
        key = scratch.file("key.pem");
        certs = scratch.file("certs.pem");
        chain = scratch.file("chain.pem");
        ASSERT_EQ(run("openssl req -x509 -newkey ec -pkeyopt "
                      "ec_paramgen_curve:prime256v1 -nodes -days 2 "
                      "-subj /CN=Lyrenta-Test -keyout " +
                      shellQuoted(key) + " -out " + shellQuoted(certs)),
                  0);
        Bytes all = readFileBytes(certs);
        for (int i = 0; i < 12; ++i) {
            std::string extra = scratch.file("extra" + std::to_string(i));
            ASSERT_EQ(run("openssl req -x509 -days 2 -key " + shellQuoted(key) +
                          " -subj /CN=Lyrenta-Test-Chain-Certificate-" +
                          std::to_string(i) + " -out " + shellQuoted(extra)),
                      0);
            Bytes pem = readFileBytes(extra);
            all.insert(all.end(), pem.begin(), pem.end());
        }
        writeFileBytes(chain, all);
        package = testpkg::buildV2(
            {testpkg::stored("/date", GenuineDate),
             testpkg::compressed("/files/readme.txt",
                                 testpkg::textBytes(20000, 3))});
    }

    // Writes the stub with the package and trailer appended, as
    // lyrenta-pack build does, and signs it.
    std::string signedSetup(const std::string& name, const std::string& signer,
                            bool unauthenticatedBlob, bool withPackage = true) {
        std::string unsignedPath = scratch.file(name + ".unsigned.exe");
        std::string signedPath = scratch.file(name + ".exe");
        writeFileBytes(unsignedPath,
                       withPackage ? testpkg::makeSetup(stub, package) : stub);
        std::string command =
            "osslsigncode sign -certs " + shellQuoted(signer) + " -key " +
            shellQuoted(key) +
            (unauthenticatedBlob ? " -addUnauthenticatedBlob" : "") + " -in " +
            shellQuoted(unsignedPath) + " -out " + shellQuoted(signedPath);
        EXPECT_EQ(run(command), 0) << command;
        return signedPath;
    }

    bool signatureVerifies(const std::string& path) {
        return run("osslsigncode verify -CAfile " + shellQuoted(certs) +
                   " -in " + shellQuoted(path)) == 0;
    }

    // Appends a whole forged setup (package and trailer) to the certificate
    // table: the table grows, its directory entry and its own length field
    // follow, and the signature stays valid.
    void forgeInsideTable(const std::string& path) {
        Bytes file = readFileBytes(path);
        CertificateTable table = certificateTableOf(file);
        ASSERT_EQ(table.start + table.size, file.size());
        Bytes forged = testpkg::makeSetup(
            {}, testpkg::buildV2({testpkg::stored("/date", "forged")}));
        forged.resize((forged.size() + 7) / 8 * 8, 0);
        uint32_t grown = table.size + uint32_t(forged.size());
        file.insert(file.end(), forged.begin(), forged.end());
        testpkg::poke32(file, table.directoryAt + 4, grown);
        testpkg::poke32(
            file, table.start,
            testpkg::peek32(file, table.start) + uint32_t(forged.size()));
        writeFileBytes(path, file);
    }

    ScratchDir scratch;
    Bytes stub;
    Bytes package;
    std::string key, certs, chain;
};

TEST_F(SignedSetup, SignedSetupsOpen) {
    struct Case {
        const char* label;
        bool largeSignature;
        bool unauthenticatedBlob;
    };
    const Case cases[] = {
        {"small", false, false},
        {"larger than the window", true, false},
        {"with an unauthenticated blob", true, true},
    };
    const size_t unsignedSize = stub.size() + package.size() + TrailerSize;
    int n = 0;
    for (const Case& c : cases) {
        std::string path = signedSetup("setup" + std::to_string(n++),
                                       c.largeSignature ? chain : certs,
                                       c.unauthenticatedBlob);
        Bytes file = readFileBytes(path);
        CertificateTable table = certificateTableOf(file);
        // The signing tool put the table behind the trailer, at the end.
        ASSERT_GE(table.start, unsignedSize) << c.label;
        ASSERT_EQ(table.start + table.size, file.size()) << c.label;
        if (c.largeSignature) {
            // Searched from the end of the file, the trailer is out of reach.
            ASSERT_GT(file.size() - unsignedSize, TrailerSearchWindow)
                << c.label;
        }
        EXPECT_TRUE(signatureVerifies(path)) << c.label;
        Opened opened = openSetup(path);
        EXPECT_EQ(opened.code, ImageOk) << c.label;
        EXPECT_EQ(opened.date, GenuineDate) << c.label;
    }
}

TEST_F(SignedSetup, UnauthenticatedBlobGrowsTheTableNotThePackage) {
    std::string plain = signedSetup("plain", chain, false);
    std::string blob = signedSetup("blob", chain, true);
    Bytes plainFile = readFileBytes(plain);
    Bytes blobFile = readFileBytes(blob);
    EXPECT_GT(certificateTableOf(blobFile).size,
              certificateTableOf(plainFile).size);
    EXPECT_EQ(openSetup(blob).date, GenuineDate);
}

TEST_F(SignedSetup, ForgedPackageInsideTheCertificateTableIsNotTaken) {
    for (bool small : {true, false}) {
        std::string path = signedSetup(small ? "small" : "large",
                                       small ? certs : chain, false);
        forgeInsideTable(path);
        // The forgery does not break the signature: this is what an
        // attacker could ship.
        EXPECT_TRUE(signatureVerifies(path)) << small;
        Opened opened = openSetup(path);
        EXPECT_EQ(opened.code, ImageOk) << small;
        EXPECT_EQ(opened.date, GenuineDate) << small;
    }
}

TEST_F(SignedSetup, ForgedPackageInsideTheTableOfAStubWithoutOne) {
    std::string path = signedSetup("bare", certs, false, false);
    forgeInsideTable(path);
    EXPECT_TRUE(signatureVerifies(path));
    EXPECT_EQ(openSetup(path).code, ImageNoPackage);
}
