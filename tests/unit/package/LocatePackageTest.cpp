#include "package/ImageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

namespace {

struct Located {
    int code;
    const uint8_t* package = nullptr;
    uint32_t length = 0;
};

Located locate(const Bytes& file) {
    Located out{0};
    out.code = locatePackageIn(file.data(), uint32_t(file.size()), &out.package,
                               &out.length);
    return out;
}

// Filler that never contains the trailer magic.
Bytes filler(size_t count, uint8_t value = 0x5A) {
    return Bytes(count, value);
}

}  // namespace

class LocatePackage : public ::testing::Test {
protected:
    Bytes image = testpkg::noiseBytes(5000, 11);
    Bytes package = testpkg::samplePackage();
    Bytes setup = testpkg::makeSetup(image, package);
};

TEST_F(LocatePackage, FindsTheTrailerThatEndsTheFile) {
    Located found = locate(setup);
    ASSERT_EQ(found.code, ImageOk);
    EXPECT_EQ(found.package, setup.data() + image.size());
    EXPECT_EQ(found.length, package.size());
}

TEST_F(LocatePackage, EverySingleByteChangeInsideThePackageIsCaught) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < 64; ++i) positions.push_back(i);
    for (size_t i = 64; i + 64 < package.size(); i += 7) positions.push_back(i);
    for (size_t i = package.size() - 64; i < package.size(); ++i)
        positions.push_back(i);
    for (size_t at : positions) {
        for (uint8_t mask : {0x01, 0x80, 0xFF, 0x5C}) {
            Bytes damaged = setup;
            damaged[image.size() + at] ^= mask;
            ASSERT_EQ(locate(damaged).code, ImageNoPackage)
                << "byte " << at << " mask " << int(mask);
        }
    }
}

TEST_F(LocatePackage, ChangesOutsideThePackageBytes) {
    // The program image is not covered by the CRC.
    for (size_t at :
         {size_t(0), size_t(1), image.size() / 2, image.size() - 1}) {
        Bytes changed = setup;
        changed[at] ^= 0xFF;
        EXPECT_EQ(locate(changed).code, ImageOk) << at;
    }
    // A damaged trailer magic is not found at all.
    for (size_t k = 0; k < TrailerMagicSize; ++k) {
        Bytes changed = setup;
        changed[setup.size() - TrailerSize + k] ^= 0x20;
        EXPECT_EQ(locate(changed).code, ImageNoPackage) << k;
    }
    // The stored CRC itself.
    Bytes changed = setup;
    changed[setup.size() - 1] ^= 0x01;
    EXPECT_EQ(locate(changed).code, ImageNoPackage);
}

// Bytes behind the trailer: the trailer is searched up to, but not
// including, 4096 bytes back from the end.
TEST_F(LocatePackage, TrailerBehindAppendedBytesAndTheWindowBoundary) {
    struct Case {
        size_t appended;
        int code;
    };
    const Case cases[] = {{0, ImageOk},           {1, ImageOk},
                          {100, ImageOk},         {4071, ImageOk},  // d = 4095
                          {4072, ImageNoPackage},                   // d = 4096
                          {9000, ImageNoPackage}};
    for (const Case& c : cases) {
        Bytes file = testpkg::makeSetup(image, package, filler(c.appended));
        Located found = locate(file);
        EXPECT_EQ(found.code, c.code) << c.appended;
        if (c.code != ImageOk) continue;
        // Located from the trailer, not from the end of the file.
        EXPECT_EQ(found.package, file.data() + image.size()) << c.appended;
        EXPECT_EQ(found.length, package.size()) << c.appended;
    }
}

// The nearest trailer to the end is the trailer; a bad one there is not
// passed over for a good one further back.
TEST_F(LocatePackage, TheFirstMagicFoundIsTheTrailer) {
    Bytes decoy = testpkg::trailer(10, 0x12345678u);
    Bytes file = testpkg::makeSetup(image, package, decoy);
    EXPECT_EQ(locate(file).code, ImageNoPackage);
}

TEST_F(LocatePackage, LengthThatDoesNotFitBeforeTheTrailer) {
    const uint32_t trailerAt = uint32_t(setup.size() - TrailerSize);
    struct Case {
        uint32_t length;
        int code;
    };
    const Case cases[] = {
        {trailerAt + 1, ImageNoPackage},
        {0xFFFFFFFFu, ImageNoPackage},
        {trailerAt, ImageOk},  // the package begins at the first byte
    };
    for (const Case& c : cases) {
        Bytes file = setup;
        testpkg::poke32(file, trailerAt + 16, c.length);
        uint32_t crc = c.length <= trailerAt
                           ? testpkg::referenceCrc(
                                 file.data() + trailerAt - c.length, c.length)
                           : 0;
        testpkg::poke32(file, trailerAt + 20, crc);
        Located found = locate(file);
        EXPECT_EQ(found.code, c.code) << c.length;
        if (c.code == ImageOk) {
            EXPECT_EQ(found.package, file.data());
        }
    }
}

// A length one byte too long must not make the CRC run over the byte in
// front of the buffer, even when that byte would make it match.
TEST_F(LocatePackage, LengthOneTooLongDoesNotReadInFrontOfTheBytes) {
    Bytes buffer = {0xA7};
    buffer.insert(buffer.end(), setup.begin(), setup.end());
    const uint32_t trailerAt = uint32_t(setup.size() - TrailerSize);
    testpkg::poke32(buffer, 1 + trailerAt + 16, trailerAt + 1);
    testpkg::poke32(buffer, 1 + trailerAt + 20,
                    testpkg::referenceCrc(buffer.data(), trailerAt + 1));
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(locatePackageIn(buffer.data() + 1, uint32_t(setup.size()),
                              &package, &length),
              ImageNoPackage);
}

TEST_F(LocatePackage, EmptyPackagePassesTheCrcAndFailsToOpen) {
    Bytes file = image;
    Bytes t = testpkg::trailer(0, 0xFFFFFFFFu);
    file.insert(file.end(), t.begin(), t.end());
    Located found = locate(file);
    ASSERT_EQ(found.code, ImageOk);
    EXPECT_EQ(found.length, 0u);
    ByteStream stream;
    ASSERT_TRUE(
        stream.attachMemory(const_cast<uint8_t*>(found.package), 0, nullptr));
    std::unique_ptr<PackageArchive> archive(
        PackageArchive::openArchive(stream));
    EXPECT_FALSE(archive);
}

// The window is also bounded by the size of the file: a trailer at the very
// start (d = fileSize) is not searched.
TEST(LocatePackageSmall, TinyFilesAndTheFileSizeBound) {
    Bytes empty = testpkg::trailer(0, 0xFFFFFFFFu);
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    for (uint32_t size = 0; size <= TrailerSize; ++size) {
        EXPECT_EQ(locatePackageIn(empty.data(), size, &package, &length),
                  ImageNoPackage)
            << size;
    }
    Bytes atStart = empty;
    atStart.insert(atStart.end(), 10, 0);  // d = 34 = fileSize
    EXPECT_EQ(locate(atStart).code, ImageNoPackage);
    Bytes oneIn = {0};
    oneIn.insert(oneIn.end(), atStart.begin(), atStart.end());  // d = 34 < 35
    EXPECT_EQ(locate(oneIn).code, ImageOk);
    EXPECT_EQ(locatePackageIn(nullptr, 100, &package, &length),
              ImageLocateNotMapped);
}

// A minimal PE header in front of the setup, with a certificate table as
// a signing tool leaves it: behind everything else, at a file offset given
// by the security data directory.
using testpkg::PeAt;
using testpkg::peHeaders;
using testpkg::PeLayout;
using testpkg::setSecurityDirectory;

class LocateSignedImage : public ::testing::TestWithParam<uint16_t> {
protected:
    uint16_t magic() const { return GetParam(); }
    PeLayout layout() const {
        PeLayout l;
        l.magic = magic();
        return l;
    }
    Bytes package = testpkg::samplePackage();
    Bytes forged = testpkg::buildV2({testpkg::stored("/date", "forged")});

    // headers, package, trailer, `gap` bytes, then a table of `tableSize`
    // bytes with `inside` at its end.
    Bytes signedSetup(size_t gap, size_t tableSize, const Bytes& inside = {},
                      bool withPackage = true) {
        Bytes file = peHeaders(layout());
        if (withPackage) file = testpkg::makeSetup(file, package);
        file.insert(file.end(), gap, 0);
        uint32_t tableStart = uint32_t(file.size());
        file.insert(file.end(), tableSize, 0x30);
        file.insert(file.end(), inside.begin(), inside.end());
        setSecurityDirectory(file, magic(), tableStart,
                             uint32_t(file.size() - tableStart));
        return file;
    }
    Bytes forgedSetup() const { return testpkg::makeSetup(filler(40), forged); }
};

INSTANTIATE_TEST_SUITE_P(Pe, LocateSignedImage, ::testing::Values(0x10B, 0x20B),
                         [](const auto& info) {
                             return info.param == 0x10B ? "Pe32" : "Pe32Plus";
                         });

TEST_P(LocateSignedImage, SearchesBackFromTheCertificateTable) {
    const uint32_t headerSize = 1024;
    // A table larger than the window: searched from its start the package
    // is found.
    for (size_t gap : {size_t(0), size_t(7)}) {
        Bytes file = signedSetup(gap, 9000);
        Located found = locate(file);
        ASSERT_EQ(found.code, ImageOk) << gap;
        EXPECT_EQ(found.package, file.data() + headerSize);
        EXPECT_EQ(found.length, package.size());
    }
}

TEST_P(LocateSignedImage, WindowIsMeasuredFromTheTableStart) {
    EXPECT_EQ(locate(signedSetup(4071, 200)).code, ImageOk);  // d = 4095
    EXPECT_EQ(locate(signedSetup(4072, 200)).code, ImageNoPackage);
}

TEST_P(LocateSignedImage, TrailerInsideTheTableIsNeverTaken) {
    // With a genuine package in front of the table, the genuine one wins.
    Bytes file = signedSetup(3, 1000, forgedSetup());
    Located found = locate(file);
    ASSERT_EQ(found.code, ImageOk);
    EXPECT_EQ(found.length, package.size());
    EXPECT_EQ(found.package, file.data() + 1024);
    // Without one, nothing is found.
    Bytes bare = signedSetup(0, 16, forgedSetup(), false);
    EXPECT_EQ(locate(bare).code, ImageNoPackage);
    // Even a table that holds nothing but the forged setup.
    Bytes tight = signedSetup(0, 0, forgedSetup(), false);
    EXPECT_EQ(locate(tight).code, ImageNoPackage);
}

// The table must be real for it to count; otherwise the file is searched as
// an unsigned one. The base case is a table around the trailer at the end of
// the file, which is refused; each variant makes the header no longer say
// so, and the trailer at the end is found again.
TEST_P(LocateSignedImage, HeadersThatDoNotDescribeATableAreIgnored) {
    auto build = [&](PeLayout l, int64_t startShift, int64_t sizeShift) {
        Bytes file = testpkg::makeSetup(peHeaders(l), package, filler(100));
        uint32_t start = uint32_t(file.size() - 100 - TrailerSize);
        uint32_t size = uint32_t(file.size() - start);
        setSecurityDirectory(file, l.magic, uint32_t(start + startShift),
                             uint32_t(size + sizeShift));
        return file;
    };
    EXPECT_EQ(locate(build(layout(), 0, 0)).code, ImageNoPackage);

    struct Case {
        const char* label;
        PeLayout layout;
        int64_t startShift;
        int64_t sizeShift;
        bool breakSignature;
    };
    PeLayout rom = layout();
    rom.magic = 0x107;
    PeLayout fewDirectories = layout();
    fewDirectories.directoryCount = 4;
    PeLayout shortOptional = layout();
    shortOptional.optionalSizeDelta = -(16 * 8 - 4 * 8 - 1);
    const Case cases[] = {
        {"table runs past the end", layout(), 0, 1, false},
        {"table starts past the end", layout(), 1000, 0, false},
        {"empty table", layout(), 0, -int64_t(100 + TrailerSize), false},
        {"unknown optional header", rom, 0, 0, false},
        {"no security directory", fewDirectories, 0, 0, false},
        {"optional header too short", shortOptional, 0, 0, false},
        {"no PE signature", layout(), 0, 0, true},
    };
    for (const Case& c : cases) {
        Bytes file = build(c.layout, c.startShift, c.sizeShift);
        if (c.breakSignature) file[PeAt + 1] = 'X';
        Located found = locate(file);
        EXPECT_EQ(found.code, ImageOk) << c.label;
        EXPECT_EQ(found.length, package.size()) << c.label;
    }
    Bytes zeroStart = build(layout(), 0, 0);
    setSecurityDirectory(zeroStart, magic(), 0, 50);
    EXPECT_EQ(locate(zeroStart).code, ImageOk);
    Bytes farOffset = build(layout(), 0, 0);
    testpkg::poke32(farOffset, 0x3C, 0xFFFFFFF0u);
    EXPECT_EQ(locate(farOffset).code, ImageOk);
}

// A certificate table that starts within the first window: the search then
// runs from the table's start towards the file's start and must stop at the
// first byte. Each file is copied into a buffer of exactly its size, so a
// read in front of it is a read outside the allocation (seen by the
// sanitizers of the host build and the fuzzer).
TEST_P(LocateSignedImage, TableWithinTheFirstWindowKeepsTheSearchInTheBytes) {
    struct Case {
        const char* label;
        bool withPackage;
        uint32_t tableStart;  // 0: right behind the trailer
        LocateFault fault;
    };
    const Case cases[] = {
        {"package in front of an early table", true, 0, LocateFault::None},
        {"headers alone in front of the table", false, 0,
         LocateFault::NoTrailer},
        {"table inside the headers", false, 0x200, LocateFault::NoTrailer},
        {"table right at the trailer size", false, TrailerSize,
         LocateFault::NoTrailer},
        {"table at the second byte", false, 1, LocateFault::NoTrailer},
    };
    for (const Case& c : cases) {
        Bytes file = peHeaders(layout());
        if (c.withPackage) file = testpkg::makeSetup(file, package);
        const uint32_t tableStart =
            c.tableStart != 0 ? c.tableStart : uint32_t(file.size());
        ASSERT_LT(tableStart, TrailerSearchWindow) << c.label;
        file.insert(file.end(), 300, 0x30);
        setSecurityDirectory(file, magic(), tableStart,
                             uint32_t(file.size() - tableStart));

        std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
        std::copy(file.begin(), file.end(), exact.get());
        const PackageLocation found =
            locatePackageDetailed(exact.get(), uint32_t(file.size()));
        EXPECT_EQ(found.fault, c.fault) << c.label;
        EXPECT_TRUE(found.signedImage) << c.label;
        EXPECT_EQ(found.searchEnd, tableStart) << c.label;
        if (c.fault == LocateFault::None) {
            EXPECT_EQ(found.package, exact.get() + 1024) << c.label;
            EXPECT_EQ(found.length, package.size()) << c.label;
        }
    }
}
