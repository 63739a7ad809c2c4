/*
 * Runs the package reader over packages that the testpkg writers build in memory, including ones
 * whose offsets, sizes, counts or names disagree with the bytes. Tests on the PackageVersions
 * fixture run once per container version through its build(), while the plain TESTs call buildV1
 * or buildV2 directly for rules tied to one layout. A test usually wraps the bytes in an
 * OpenPackage, asserts that its archive opened, and then compares loads and extractions with the
 * entries it put in. Failures are expected as null, nullopt or -1, and the stream position has to
 * survive both opening and loading.
 */
#include "package/PackageArchive.h"

#include <gtest/gtest.h>

#include "tests/unit/core/ScratchDir.h"
#include "tests/unit/package/OpenPackage.h"
#include "tests/unit/package/TestPackages.h"

using testpkg::Bytes;
using testpkg::bytesOf;
using testpkg::compressed;
using testpkg::Entry;
using testpkg::numbered;
using testpkg::stored;

namespace {

// The directory test uses this length as a literal, both as the stored size and as the distance to
// the next entry, so a change of text has to be carried over there.
const std::string DateText = "Mon Mar 22 11:05:17 2004\n";  // 25 bytes

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// What holds for both container versions.
class PackageVersions : public ::testing::TestWithParam<int> {
protected:
    int version() const { return GetParam(); }
    Bytes build(const std::vector<Entry>& entries) const {
        return testpkg::build(version(), entries);
    }
    // Stored offsets are measured from dataStart in version 2 and from the
    // origin in version 1.
    uint32_t dataStartOf(const Bytes& package) const {
        // Both writers put this field straight after the 12-byte magic, so one position serves
        // either version.
        return testpkg::peek32(package, 12);
    }
};

INSTANTIATE_TEST_SUITE_P(Both, PackageVersions, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return "Version" + std::to_string(info.param);
                         });

TEST_P(PackageVersions, DirectoryListsEveryEntryInPackageOrder) {
    Bytes plain = testpkg::textBytes(5000, 4);
    OpenPackage p(build({stored("/date", DateText),
                         compressed("/res/installoptions.xml", plain),
                         stored("/files/a.bin", Bytes{})}));
    // ASSERT rather than EXPECT, because the lines below dereference the archive and must not run
    // without one.
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.archive->formatVersion(), version());
    const PackageDirectory* dir = p.archive->directory();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->entryCount, 3u);
    ASSERT_EQ(dir->entries.size(), 3u);
    const PackageEntry& date = dir->entries[0];
    const PackageEntry& options = dir->entries[1];
    EXPECT_EQ(date.name, "/date");
    EXPECT_FALSE(date.isCompressed());
    EXPECT_FALSE(date.isNumbered());
    EXPECT_EQ(date.storedSize, 25u);
    EXPECT_EQ(date.unpackedSize, 0u);
    EXPECT_EQ(options.name, "/res/installoptions.xml");
    EXPECT_TRUE(options.isCompressed());
    EXPECT_EQ(options.unpackedSize, 5000u);
    // Offsets are converted to the origin in both versions.
    EXPECT_EQ(text(Bytes(p.bytes.begin() + date.offset,
                         p.bytes.begin() + date.offset + 25)),
              DateText);
    // The writers lay entry data out in directory order without padding, so the second entry
    // starts right where the 25 bytes of the first end.
    EXPECT_EQ(options.offset, date.offset + 25);
    EXPECT_EQ(dir->entries[2].name, "/files/a.bin");
}

TEST_P(PackageVersions, LoadsGiveStoredAndInflatedBytesWithTheirSizes) {
    Bytes plain = testpkg::textBytes(5000, 4);
    OpenPackage p(build({stored("/date", DateText),
                         compressed("/res/installoptions.xml", plain),
                         stored("/files/empty.txt", Bytes{})}));
    ASSERT_TRUE(p.archive);
    // "/date" is stored with unpackedSize 0: the size is its stored size.
    EXPECT_EQ(p.load("/date"), DateText);
    EXPECT_EQ(p.load("/res/installoptions.xml"), text(plain));
    // An empty entry is a loaded entry of size 0, not a failure.
    EXPECT_EQ(p.load("/files/empty.txt"), "");
    EXPECT_EQ(p.load("/files/missing.txt"), std::nullopt);
    // A null name gives null, and the size pointer is optional, as the load of "/date" below
    // relies on.
    EXPECT_EQ(p.archive->loadEntry(nullptr, nullptr), nullptr);
    EXPECT_TRUE(p.archive->entryExists("/date"));
    EXPECT_FALSE(p.archive->entryExists("/postinstall"));
    EntryData data(p.archive->loadEntry("/date", nullptr));
    EXPECT_TRUE(data);
}

TEST_P(PackageVersions, LoadsByIndexStopAtTheEntryCount) {
    OpenPackage p(build(
        {stored("/a", "first"), stored("/b", "second"), stored("/c", "last")}));
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.loadAt(0), "first");
    EXPECT_EQ(p.loadAt(2), "last");
    // With three entries, 3 is the first index out of range. 0xFFFFFFFF guards against a bound
    // written as index + 1 <= count, where the sum would wrap to 0 and pass.
    EXPECT_EQ(p.loadAt(3), std::nullopt);
    EXPECT_EQ(p.loadAt(0xFFFFFFFFu), std::nullopt);
}

// The two lookups disagree on purpose: a load by name yields the last entry of that name, an
// extraction the first in directory order. Changing either search direction breaks one of the two
// expectations.
TEST_P(PackageVersions, DuplicateNamesLaterWinsForLoadsFirstForExtract) {
    ScratchDir scratch;
    OpenPackage p(build({stored("/files/x.txt", "one"), stored("/y", "y"),
                         stored("/files/x.txt", "two")}));
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.load("/files/x.txt"), "two");
    std::string target = scratch.file("x.txt");
    ASSERT_EQ(p.archive->extractEntryToFile(target.c_str(), "/files/x.txt"), 0);
    EXPECT_EQ(text(readFileBytes(target)), "one");
}

TEST_P(PackageVersions, LookupsAreCaseSensitiveExtractIsNot) {
    ScratchDir scratch;
    OpenPackage p(build({stored("/res/installoptions.xml", "<options/>"),
                         stored("/files/images/doclogo.jpg", "jpeg")}));
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.load("/RES/INSTALLOPTIONS.XML"), std::nullopt);
    EXPECT_FALSE(p.archive->entryExists("/Res/installoptions.xml"));
    std::string target = scratch.file("logo.jpg");
    // Extraction ignores case and compares a prefix; a full name is simply a prefix that covers
    // the whole entry name.
    ASSERT_EQ(p.archive->extractEntryToFile(target.c_str(),
                                            "/FILES/IMAGES/DOCLOGO.JPG"),
              0);
    EXPECT_EQ(text(readFileBytes(target)), "jpeg");
}

TEST_P(PackageVersions, ExtractTakesTheFirstLoadablePrefixMatch) {
    ScratchDir scratch;
    Entry broken = compressed("/postinstall/a.exe", testpkg::textBytes(900, 2));
    broken.unpackedSize += 1;  // inflates short: unloadable
    // The order of entries decides the results. "/POSTINSTALL/" passes over "/postinstallation",
    // which has an 'a' where the prefix has its last slash, then over the broken entry, and stops
    // at "second" before it gets to "third".
    OpenPackage p(build({stored("/postinstallation", "not under it"),
                         stored("/files/b.txt", "b"), broken,
                         stored("/PostInstall/b.exe", "second"),
                         stored("/postinstall/c.exe", "third")}));
    ASSERT_TRUE(p.archive);
    std::string target = scratch.file("out.bin");
    struct Case {
        const char* prefix;
        int result;
        const char* content;
    };
    // "/postinstall" matches "/postinstallation" too: the comparison runs
    // over the prefix only.
    const Case cases[] = {
        {"/postinstall", 0, "not under it"},
        {"/POSTINSTALL/", 0, "second"},
        {"/files/", 0, "b"},
        {"", 0, "not under it"},
        {"/nothing", -1, nullptr},
        {"/files/b.txt.longer", -1, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the output of the previous case could pass for this one's, and a failing
        // case could not show that it leaves no file behind.
        std::filesystem::remove(target);
        EXPECT_EQ(p.archive->extractEntryToFile(target.c_str(), c.prefix),
                  c.result)
            << c.prefix;
        if (c.content != nullptr) {
            EXPECT_EQ(text(readFileBytes(target)), c.content) << c.prefix;
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << c.prefix;
        }
    }
    // The prefix does match a loadable entry here, so the -1 comes from the target alone: its
    // directory does not exist.
    std::string unwritable = scratch.file("no-such-dir/out.bin");
    EXPECT_EQ(p.archive->extractEntryToFile(unwritable.c_str(), "/files/"), -1);
    EXPECT_EQ(p.archive->extractEntryToFile(target.c_str(), nullptr), -1);
}

TEST_P(PackageVersions, ExtractTruncatesAnExistingTarget) {
    ScratchDir scratch;
    std::string target = scratch.file("out.txt");
    // The old content is far longer than the new. If the target were opened without truncation,
    // 4995 'x' bytes would remain after "short".
    writeFileBytes(target, Bytes(5000, 'x'));
    OpenPackage p(build({stored("/a.txt", "short")}));
    ASSERT_TRUE(p.archive);
    ASSERT_EQ(p.archive->extractEntryToFile(target.c_str(), "/a.txt"), 0);
    EXPECT_EQ(text(readFileBytes(target)), "short");
}

// A compressed entry is handed out only when it inflates to exactly its
// unpackedSize.
TEST_P(PackageVersions, CompressedEntriesMustInflateToTheirUnpackedSize) {
    Bytes plain = testpkg::textBytes(4000, 5);
    Bytes packed = testpkg::zlibCompress(plain);
    Bytes corrupt = packed;
    // The length stays the same, so only decoding or the zlib checksum can reveal the damage.
    corrupt[corrupt.size() / 2] ^= 0x55;
    // The last 10 bytes include the 4-byte checksum that ends a zlib stream, so the stream never
    // reaches its proper end.
    Bytes cut(packed.begin(), packed.begin() + long(packed.size()) - 10);
    struct Case {
        const char* name;
        Bytes data;
        uint32_t unpackedSize;
        bool loads;
    };
    // 3999 and 4001 bracket the true size of 4000, so a reader that accepts output merely up to or
    // at least the claimed size fails one of them.
    const Case cases[] = {
        {"/exact", packed, 4000, true},
        {"/inflates-longer", packed, 3999, false},
        {"/inflates-shorter", packed, 4001, false},
        {"/far-shorter", packed, 4000 * 2, false},
        {"/corrupt", corrupt, 4000, false},
        {"/cut-short", cut, 4000, false},
        {"/claims-4g", packed, 0xFFFFFFFFu, false},
        {"/not-zlib", bytesOf("plain text, not a zlib stream"), 10, false},
    };
    std::vector<Entry> entries;
    for (const Case& c : cases) {
        // stored() keeps the bytes as given and takes the claimed size; compressed() would deflate
        // them again and record the true size. The flag is therefore set by hand.
        Entry e = stored(c.name, c.data, c.unpackedSize);
        e.flags = EntryCompressed;
        entries.push_back(e);
    }
    OpenPackage p(build(entries));
    // Seven of the eight entries are bad, yet the package opens: inflating is checked per entry at
    // load time and not by the open.
    ASSERT_TRUE(p.archive);
    for (const Case& c : cases) {
        std::optional<std::string> got = p.load(c.name);
        EXPECT_EQ(got.has_value(), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(*got, text(plain)) << c.name;
        }
    }
}

// An entry whose data would run past the end of the stream loads as null,
// whatever the 32-bit sum of its offset and size would be.
TEST_P(PackageVersions, EntriesRunningPastThePackageLoadAsNull) {
    const Bytes data = bytesOf("0123456789");
    // Built only to learn the total size and dataStart, which the cases below need before their
    // own package exists.
    Bytes probe = build({stored("/a", data), stored("/b", data)});
    const uint32_t size = uint32_t(probe.size());
    // Raw offsets of version 2 count from dataStart; turn an origin-relative
    // position into what the directory has to store.
    const uint32_t base = version() == 2 ? dataStartOf(probe) : 0;
    struct Case {
        const char* label;
        uint32_t offset;  // from the origin
        uint32_t storedSize;
        bool loads;
    };
    // The end itself is a valid position for zero bytes but not for one. For the wrapping size in
    // version 1, the package has 328 bytes: 318 + 0xFFFFFFFF becomes 317 in 32 bits and would look
    // as if it fitted.
    const Case cases[] = {
        {"ends exactly at the end", size - 10, 10, true},
        {"one byte past the end", size - 9, 10, false},
        {"starts at the end", size, 1, false},
        {"empty at the end", size, 0, true},
        {"size wraps 32 bits", size - 10, 0xFFFFFFFFu, false},
        {"offset wraps 32 bits", 0xFFFFFFF8u - base, 0x10, false},
    };
    for (const Case& c : cases) {
        Entry moved = stored("/b", data);
        moved.offset = c.offset - base;
        moved.storedSize = c.storedSize;
        OpenPackage p(build({stored("/a", data), moved}));
        // False offsets and sizes change field values, not the number of bytes written, so
        // positions worked out from the probe hold only while this is true.
        ASSERT_EQ(p.bytes.size(), size);
        ASSERT_TRUE(p.archive) << c.label;
        EXPECT_EQ(p.load("/b").has_value(), c.loads) << c.label;
        // A bad entry must not spoil its neighbours.
        EXPECT_EQ(p.load("/a"), text(data)) << c.label;
    }
}

// The package may begin anywhere in the stream. A wrapping offset must not
// reach the bytes in front of the origin.
TEST_P(PackageVersions, PackageInsideALargerStreamKeepsItsOrigin) {
    const uint32_t origin = 100;
    Bytes head(origin, 'H');
    Bytes probe = build({stored("/a", "alpha"), stored("/b", "beta")});
    const uint32_t base = version() == 2 ? dataStartOf(probe) : 0;
    Entry wrapping = stored("/wrap", "12345678");
    // In version 1 this is 0xFFFFFF9C, and adding 100 gives 0 in 32 bits. A reader summing in 32
    // bits would land among the 'H' bytes and return eight of them as a good entry.
    wrapping.offset = uint32_t(0u - origin) - base;  // origin + offset == 0
    Bytes package =
        build({stored("/a", "alpha"), stored("/b", "beta"), wrapping});
    Bytes all = head;
    all.insert(all.end(), package.begin(), package.end());
    OpenPackage p(all, origin);
    ASSERT_TRUE(p.archive);
    // Opening and loading both put the stream back where it stood. The last check below covers
    // this after a failed load as well.
    EXPECT_EQ(p.stream.seek(0, SeekCurrent), origin);
    EXPECT_EQ(p.load("/b"), "beta");
    EXPECT_EQ(p.stream.seek(0, SeekCurrent), origin);
    EXPECT_EQ(p.load("/wrap"), std::nullopt);
    EXPECT_EQ(p.loadAt(0), "alpha");
    EXPECT_EQ(p.stream.seek(0, SeekCurrent), origin);
}

TEST_P(PackageVersions, ArchiveOverAFileStream) {
    ScratchDir scratch;
    Bytes plain = testpkg::textBytes(20000, 8);
    Bytes package =
        build({stored("/date", DateText), compressed("/files/big.txt", plain)});
    std::string path = scratch.file("setup.bin");
    writeFileBytes(path, testpkg::makeSetup(Bytes(333, 'M'), package));
    ByteStream file;
    ASSERT_TRUE(file.openFile(path.c_str(), StreamFlagsReadShared));
    // The open takes the current position as the origin, so the stream has to be moved past the
    // 333 leading bytes first.
    ASSERT_EQ(file.seek(333, SeekBegin), 333u);
    // Declared after file and so destroyed before the stream it was opened on.
    std::unique_ptr<PackageArchive> archive(PackageArchive::openArchive(file));
    ASSERT_TRUE(archive);
    EXPECT_EQ(file.seek(0, SeekCurrent), 333u);
    uint32_t size = 0;
    EntryData data(archive->loadEntry("/files/big.txt", &size));
    ASSERT_TRUE(data);
    EXPECT_EQ(testpkg::textOf(data.get(), size), text(plain));
    EXPECT_EQ(file.seek(0, SeekCurrent), 333u);
}

TEST_P(PackageVersions, DataStartSmallerThanTheHeaderFailsTheOpen) {
    Bytes package = build({stored("/a", "a")});
    const uint32_t header = version() == 1 ? 108 : 48;
    testpkg::poke32(package, 12, header - 1);
    EXPECT_FALSE(OpenPackage(package).archive);
    // The header size itself is accepted, although the one record makes the true dataStart larger
    // (208 in version 1, 65 in version 2). The open enforces a lower bound, not agreement with the
    // records.
    testpkg::poke32(package, 12, header);
    EXPECT_TRUE(OpenPackage(package).archive);
}

TEST_P(PackageVersions, EmptyDirectoryIsAValidPackage) {
    OpenPackage p(build({}));
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.archive->directory()->entryCount, 0u);
    EXPECT_EQ(p.loadAt(0), std::nullopt);
}

TEST(PackageOpen, UnknownMagicOrShortHeaderFailsAndKeepsThePosition) {
    Bytes v2 = testpkg::buildV2({stored("/a", "a")});
    Bytes almost = v2;
    // The last byte of the version 2 magic, so a reader comparing only the shared beginning "DAF",
    // NUL, "LIST" would be caught.
    almost[11] = '3';
    Bytes v1 = testpkg::buildV1({});
    struct Case {
        const char* label;
        Bytes bytes;
    };
    // Each cut header is one byte short where it matters: 47 of 48 bytes for version 2, and 107 of
    // 108 for version 1, since a package without entries is its header alone.
    const Case cases[] = {
        {"neither magic", almost},
        {"empty stream", Bytes{}},
        {"magic only", Bytes(v2.begin(), v2.begin() + 12)},
        {"header cut short", Bytes(v2.begin(), v2.begin() + 47)},
        {"version 1 header cut short", Bytes(v1.begin(), v1.end() - 1)},
    };
    for (const Case& c : cases) {
        // Five bytes in front make a restored position differ from a plain rewind to 0.
        Bytes all(5, 'x');
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
        OpenPackage p(all, 5);
        EXPECT_FALSE(p.archive) << c.label;
        EXPECT_EQ(p.stream.seek(0, SeekCurrent), 5u) << c.label;
    }
}

TEST(PackageVersion2, NumberedEntriesAreReachableByIndexOnly) {
    ScratchDir scratch;
    // The numbers 5 and 6 differ from the indexes 0 and 2, so mixing up the two would show.
    OpenPackage p(testpkg::buildV2({numbered(5, bytesOf("five")),
                                    stored("/named", "named"),
                                    numbered(6, bytesOf("six"))}));
    ASSERT_TRUE(p.archive);
    const PackageDirectory* dir = p.archive->directory();
    ASSERT_EQ(dir->entries.size(), 3u);
    EXPECT_TRUE(dir->entries[0].isNumbered());
    EXPECT_EQ(dir->entries[0].number, 5u);
    EXPECT_EQ(dir->entries[2].number, 6u);
    EXPECT_EQ(p.loadAt(0), "five");
    EXPECT_EQ(p.loadAt(2), "six");
    // A numbered record has no name; the empty name finds nothing.
    EXPECT_EQ(p.load(""), std::nullopt);
    EXPECT_FALSE(p.archive->entryExists(""));
    std::string target = scratch.file("out");
    // The empty prefix fits every name, yet the result is "named" at index 1: extraction passes
    // over the numbered entry in front of it.
    ASSERT_EQ(p.archive->extractEntryToFile(target.c_str(), ""), 0);
    EXPECT_EQ(text(readFileBytes(target)), "named");
}

TEST(PackageVersion2, NameOfEightyBytesWithoutNulIsCutThere) {
    std::string eighty(80, 'n');
    eighty[0] = '/';
    Entry full = stored(eighty, "full");
    full.terminateName = false;
    OpenPackage p(testpkg::buildV2({full, stored("/next", "next")}));
    ASSERT_TRUE(p.archive);
    EXPECT_EQ(p.archive->directory()->entries[0].name, eighty);
    EXPECT_EQ(p.load(eighty.c_str()), "full");
    // Shows that the reader went on at the right byte. Had it skipped a terminator after the 80
    // bytes, the remaining fields and this record would be read one byte off.
    EXPECT_EQ(p.load("/next"), "next");
}

// Cut anywhere inside its entry list, the directory fails to open rather
// than take entry data for records.
TEST(PackageVersion2, EntryListCutShortFailsTheOpen) {
    Bytes package = testpkg::buildV2(
        {stored("/first", "1"), numbered(3, bytesOf("3")), stored("/z", "z")});
    const uint32_t dataStart = testpkg::peek32(package, 12);
    // Starts with a bare header and grows a byte at a time, so the cuts fall inside flags, number,
    // names and sizes alike.
    for (uint32_t cut = 48; cut < dataStart; ++cut) {
        Bytes shorter(package.begin(), package.begin() + cut);
        EXPECT_FALSE(OpenPackage(shorter).archive) << "cut at " << cut;
    }
    // With the whole directory present but no entry data at all, the open succeeds; missing data
    // is a matter for the loads.
    EXPECT_TRUE(OpenPackage(Bytes(package.begin(), package.begin() + dataStart))
                    .archive);
    // A count larger than the records there are runs into the entry data
    // and then the end of the stream.
    Bytes overcounted = package;
    // Byte 44 holds the entry count, the last field of the 48-byte header.
    testpkg::poke32(overcounted, 44, 0xFFFFFFFFu);
    EXPECT_FALSE(OpenPackage(overcounted).archive);
}

TEST(PackageVersion2, OffsetBeyondThirtyTwoBitsFromDataStartLoadsAsNull) {
    Entry far = stored("/far", "far");
    far.offset = 0xFFFFFFF0u;  // dataStart + this exceeds 32 bits
    OpenPackage p(testpkg::buildV2({stored("/a", "a"), far}));
    ASSERT_TRUE(p.archive);
    // Here dataStart is 84, and 0xFFFFFFF0 + 84 wraps to 68, a position inside the directory. A
    // 32-bit sum would return three directory bytes as the entry.
    EXPECT_EQ(p.load("/far"), std::nullopt);
    EXPECT_EQ(p.load("/a"), "a");
}

TEST(PackageVersion1, FlagsOtherThanCompressedDoNotHideAnEntry) {
    Entry odd = stored("/odd", "odd");
    // 0x2 marks a numbered record in version 2, but version 1 records have a name field
    // regardless, so the entry must stay reachable by name.
    odd.flags = 0x2 | 0x100;
    std::string full(84, 'f');
    full[0] = '/';
    OpenPackage p(testpkg::buildV1({odd, stored(full, "full")}));
    ASSERT_TRUE(p.archive);
    const PackageEntry& entry = p.archive->directory()->entries[0];
    EXPECT_FALSE(entry.isNumbered());
    EXPECT_EQ(p.load("/odd"), "odd");
    // A name that fills its 84-byte field ends there.
    EXPECT_EQ(p.archive->directory()->entries[1].name, full);
    EXPECT_EQ(p.load(full.c_str()), "full");
}

TEST(PackageVersion1, EntryCountBeyondTheStreamFailsTheOpen) {
    Bytes package = testpkg::buildV1({stored("/a", "a")});
    // The package has 209 bytes, and a second record would need 308. 0x028F5C29 records of 100
    // bytes come to 4 in 32 bits, so a size check that multiplies in 32 bits would let that count
    // through.
    for (uint32_t count : {2u, 0x028F5C29u, 0xFFFFFFFFu}) {
        Bytes damaged = package;
        testpkg::poke32(damaged, 104, count);
        EXPECT_FALSE(OpenPackage(damaged).archive) << count;
    }
}
