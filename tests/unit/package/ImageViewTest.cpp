/*
 * Maps files from disk into an ImageView and checks the view's base, size and result codes, then
 * the package search that runs over the mapped bytes. The fixture's tests write their input into a
 * scratch directory first, while the last test maps the running executable. A view holds one
 * mapping at a time, and its base is null before a successful map and after unmap.
 */
#include "package/ImageView.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/core/ScratchDir.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;

// Real files mapped through the operating system: CreateFileMapping under
// Wine, mmap on the host.
class ImageViewFile : public ::testing::Test {
protected:
    ScratchDir scratch;
};

TEST_F(ImageViewFile, MapsAWholeFileAndFindsItsPackage) {
    Bytes image = testpkg::noiseBytes(70000, 21);
    Bytes package = testpkg::samplePackage();
    // Nine zero bytes follow the trailer, so the search has to step back from the end of the file;
    // the package itself starts at offset 70000.
    Bytes setup = testpkg::makeSetup(image, package, Bytes(9, 0));
    std::string path = scratch.file("setup.exe");
    writeFileBytes(path, setup);

    ImageView view;
    ASSERT_EQ(view.mapFile(path.c_str()), ImageOk);
    ASSERT_NE(view.viewBase(), nullptr);
    ASSERT_EQ(view.fileSize(), setup.size());
    EXPECT_EQ(std::memcmp(view.viewBase(), setup.data(), setup.size()), 0);
    const uint8_t* found = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(view.locatePackage(&found, &length), ImageOk);
    // The result points into the mapping and is no copy, so it must not be used after unmap.
    EXPECT_EQ(found, view.viewBase() + image.size());
    EXPECT_EQ(length, package.size());

    EXPECT_EQ(view.unmap(), ImageOk);
    EXPECT_EQ(view.viewBase(), nullptr);
    EXPECT_EQ(view.unmap(), ImageNotMapped);
    EXPECT_EQ(view.locatePackage(&found, &length), ImageLocateNotMapped);
}

TEST_F(ImageViewFile, MappingAnotherFileReplacesTheFirst) {
    std::string first = scratch.file("first.bin");
    std::string second = scratch.file("second.bin");
    writeFileBytes(first, Bytes(100, 1));
    writeFileBytes(second, Bytes(300, 2));
    ImageView view;
    ASSERT_EQ(view.mapFile(first.c_str()), ImageOk);
    ASSERT_EQ(view.mapFile(second.c_str()), ImageOk);
    EXPECT_EQ(view.fileSize(), 300u);
    // Index 299 lies beyond the first file's 100 bytes, so a stale mapping cannot pass.
    EXPECT_EQ(view.viewBase()[299], 2);
    // The first file is no longer held open by the view.
    std::error_code error;
    // Windows refuses to delete a file that is still mapped; POSIX allows it, so there this proves
    // little.
    EXPECT_TRUE(std::filesystem::remove(first, error)) << error.message();
}

TEST_F(ImageViewFile, CodesOfFilesThatCannotBeMapped) {
    std::string empty = scratch.file("empty.bin");
    // A file of zero length opens, but neither system can map it, hence a different code from the
    // missing file.
    writeFileBytes(empty, Bytes{});
    struct Case {
        const char* label;
        std::string path;
        int code;
    };
    const Case cases[] = {
        {"missing", scratch.file("missing.bin"), ImageCannotOpen},
        {"directory", scratch.path().string(), ImageCannotOpen},
        {"empty", empty, ImageCannotCreateMapping},
    };
    for (const Case& c : cases) {
        ImageView view;
        EXPECT_EQ(view.mapFile(c.path.c_str()), c.code) << c.label;
        EXPECT_EQ(view.viewBase(), nullptr) << c.label;
        EXPECT_EQ(view.unmap(), ImageNotMapped) << c.label;
    }
    ImageView view;
    EXPECT_EQ(view.mapFile(nullptr), ImageCannotOpen);
}

TEST(ImageViewOwn, MapsTheRunningProgramWhichCarriesNoPackage) {
    ImageView view;
    ASSERT_EQ(view.mapOwnImage(), ImageOk);
    ASSERT_GT(view.fileSize(), 1024u);
#ifdef _WIN32
    EXPECT_EQ(std::memcmp(view.viewBase(), "MZ", 2), 0);
#else
    // The literal is split because the hex escape would otherwise take the E as another digit.
    EXPECT_EQ(std::memcmp(view.viewBase(),
                          "\x7F"
                          "ELF",
                          4),
              0);
#endif
    const uint8_t* package = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(view.locatePackage(&package, &length), ImageNoPackage);
}
