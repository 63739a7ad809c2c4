// The folder helpers on the real file system under Wine, each case in its
// own scratch folder.

#include "install/DirectoryHelpers.h"

#include "tests/unit/core/ScratchDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isFolder(const std::string& path) {
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out first or a missing path would pass as a folder.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Scratch path with a trailing "\" so case paths can be appended.
std::string rootOf(const ScratchDir& scratch) {
    std::string root = scratch.path().string();
    if (root.back() != '\\') root += '\\';
    return root;
}

// A drive letter that names no drive of this machine.
std::string missingDrive() {
    // Bit 0 stands for A and bit 25 for Z. The search runs from Z down to D and takes the first
    // letter whose bit is clear.
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Z'; letter >= 'D'; --letter)
        if ((drives & (1u << (letter - 'A'))) == 0)
            return std::string(1, letter) + ":\\";
    // With every letter from D to Z in use there is no such drive, and the caller gets an empty
    // string.
    return {};
}

// One call of createDirectoryPath: what exists beforehand, the path asked for, and what must be
// there afterwards. Parents come before their children in `folders`, since CreateDirectoryA makes
// a single level at a time.
struct CreateCase {
    const char* name;
    std::vector<const char*> folders;  // made under the scratch folder first
    std::vector<const char*> files;    // empty files made there next
    const char* path;                  // under the scratch folder
    int result;
    // Under the scratch folder: where the first created level starts; null
    // when the position must stay untouched.
    const char* firstCreatedAt;
    std::vector<const char*> foldersAfter;
};

// The position is expected after a failure too: with a file F in the way of "F\X", creating the
// level F fails, yet the position points at F. It stays untouched only where nothing had to be
// created.
const CreateCase createCases[] = {
    {"TwoMissingLevels",
     {},
     {},
     "A\\B",
     DirectoryPathCreated,
     "A",
     {"A", "A\\B"}},
    {"TwoMissingLevelsTrailing",
     {},
     {},
     "A\\B\\",
     DirectoryPathCreated,
     "A",
     {"A", "A\\B"}},
    {"OneMissingLevel",
     {"A"},
     {},
     "A\\B\\C",
     DirectoryPathCreated,
     "B",
     {"A\\B", "A\\B\\C"}},
    {"AllThereTrailing",
     {"A", "A\\B"},
     {},
     "A\\B\\",
     DirectoryPathExists,
     nullptr,
     {"A\\B"}},
    // Only prefixes ending in "\" are tested: the existing last level is
    // created again, which fails.
    {"AllThereNoTrailing",
     {"A", "A\\B"},
     {},
     "A\\B",
     DirectoryPathCreateFailed,
     "B",
     {"A\\B"}},
    {"FileInTheWay", {}, {"F"}, "F\\X", DirectoryPathCreateFailed, "F", {}},
};

class CreateDirectoryPathTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateDirectoryPathTest, CreatesMissingLevels) {
    const CreateCase& c = GetParam();
    // The scratch folder is named after the running test, case name included, so each case starts
    // from an empty folder of its own.
    ScratchDir scratch;
    const std::string root = rootOf(scratch);
    for (const char* folder : c.folders)
        ASSERT_TRUE(CreateDirectoryA((root + folder).c_str(), nullptr));
    for (const char* file : c.files) writeFileBytes(root + file, {});

    const std::string path = root + c.path;
    // A value no case can produce. If it were left in place where a position is expected, substr
    // would throw for a start beyond the end of the path, and the test would fail.
    size_t firstCreated = 12345;
    EXPECT_EQ(createDirectoryPath(path.c_str(), &firstCreated), c.result);
    // The position is an index into the full path, not the part under the scratch folder. Only as
    // many characters as firstCreatedAt has are compared: for "A\B\C" with A present, the one
    // character at the position must be "B".
    if (c.firstCreatedAt != nullptr)
        EXPECT_EQ(path.substr(firstCreated, std::strlen(c.firstCreatedAt)),
                  c.firstCreatedAt);
    else
        EXPECT_EQ(firstCreated, 12345u);
    for (const char* folder : c.foldersAfter)
        EXPECT_TRUE(isFolder(root + folder)) << folder;
}

// The case name becomes the end of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CreateDirectoryPathTest,
                         ::testing::ValuesIn(createCases),
                         [](const auto& info) { return info.param.name; });

TEST(CreateDirectoryPath, NoExistingAncestor) {
    // The same variable serves all the cases, so a 7 after each call shows that a path without an
    // existing ancestor leaves the position alone.
    size_t firstCreated = 7;
    struct {
        std::string path;
    } cases[] = {
        {"relative"}, {"relative\\name"}, {""}, {missingDrive() + "A\\B"}};
    for (const auto& c : cases) {
        EXPECT_EQ(createDirectoryPath(c.path.c_str(), &firstCreated),
                  DirectoryPathNoAncestor)
            << c.path;
        EXPECT_EQ(firstCreated, 7u) << c.path;
    }
    // A null path counts as having no ancestor, and a null position is accepted with it.
    EXPECT_EQ(createDirectoryPath(nullptr, nullptr), DirectoryPathNoAncestor);
}

TEST(CreateDirectoryPath, PositionIsOptional) {
    ScratchDir scratch;
    const std::string path = rootOf(scratch) + "A\\B";
    EXPECT_EQ(createDirectoryPath(path.c_str(), nullptr), DirectoryPathCreated);
    EXPECT_TRUE(isFolder(path));
}

TEST(DirectoryExists, FoldersOnly) {
    ScratchDir scratch;
    const std::string root = rootOf(scratch);
    ASSERT_TRUE(CreateDirectoryA((root + "empty").c_str(), nullptr));
    // An existing file must be told from a folder: being there is not enough for directoryExists.
    writeFileBytes(root + "file", {1});
    EXPECT_TRUE(directoryExists(root.c_str()));
    EXPECT_TRUE(directoryExists((root + "empty").c_str()));
    EXPECT_TRUE(directoryExists((root + "empty\\").c_str()));
    EXPECT_TRUE(directoryExists("C:\\"));
    EXPECT_FALSE(directoryExists((root + "file").c_str()));
    EXPECT_FALSE(directoryExists((root + "missing").c_str()));
    EXPECT_FALSE(directoryExists((missingDrive()).c_str()));
}

// A drive whose root holds nothing at all (scripts/with-link-fixture maps
// one for the install_empty_drive_tests entry): its root exists, and a
// folder below it can be made.
TEST(DirectoryExists, AnEmptyDriveRoot) {
    const char* drive = std::getenv("LYRENTA_EMPTY_DRIVE");
    if (drive == nullptr) GTEST_SKIP() << "run by install_empty_drive_tests";
    EXPECT_TRUE(directoryExists(drive));
    const std::string app = std::string(drive) + "App";
    size_t first = 0;
    EXPECT_EQ(createDirectoryPath(app.c_str(), &first), DirectoryPathCreated);
    // A root such as "E:\" takes indexes 0 to 2, so "App" starts at 3.
    EXPECT_EQ(first, 3u);
    EXPECT_TRUE(directoryExists(app.c_str()));
    // Passing on the position just received removes App alone and leaves the drive empty again, as
    // this test needs to find it.
    EXPECT_EQ(removeCreatedDirectories(app.c_str(), first),
              CreatedDirectoriesRemoved);
}

// One rule for "/D=" and the destination page: what the installation would
// record for a typed folder, or why it is refused.
TEST(CanonicalDestination, OneFormPerFolderAndNoRoots) {
    // `typed` goes in, `result` is the verdict. A null `canonical` marks a refusal, after which
    // the output string must be unchanged.
    struct Case {
        const char* typed;
        int result;
        const char* canonical;  // when accepted
    } cases[] = {
        {"C:\\App", DestinationAccepted, "C:\\App"},
        {"c:\\App\\", DestinationAccepted, "C:\\App"},
        {"C:/App/Sub", DestinationAccepted, "C:\\App\\Sub"},
        {"C:\\App.", DestinationAccepted, "C:\\App"},
        {"C:\\App. .", DestinationAccepted, "C:\\App"},
        {"C:\\x.\\App", DestinationAccepted, "C:\\x\\App"},
        {"\\\\?\\C:\\App", DestinationAccepted, "C:\\App"},
        {"C:\\x\\..\\App", DestinationAccepted, "C:\\App"},
        {"C:\\x\\.\\App\\\\", DestinationAccepted, "C:\\x\\App"},
        {"\\\\server\\share\\App", DestinationAccepted,
         "\\\\server\\share\\App"},
        {"\\\\?\\UNC\\server\\share\\App", DestinationAccepted,
         "\\\\server\\share\\App"},
        // A drive's or a share's root.
        {"C:\\", DestinationIsRoot, nullptr},
        {"C:/", DestinationIsRoot, nullptr},
        {"\\\\?\\C:\\", DestinationIsRoot, nullptr},
        {"C:\\x\\..", DestinationIsRoot, nullptr},
        {"C:\\..\\..", DestinationIsRoot, nullptr},
        {"C:\\.", DestinationIsRoot, nullptr},
        {"\\\\server\\share", DestinationIsRoot, nullptr},
        {"\\\\server\\share\\", DestinationIsRoot, nullptr},
        // Depending on where the setup runs.
        {"", DestinationNotFull, nullptr},
        {"App", DestinationNotFull, nullptr},
        {"\\App", DestinationNotFull, nullptr},
        {"C:App", DestinationNotFull, nullptr},
        {"C:", DestinationNotFull, nullptr},
        // Devices and names no folder may have.
        {"\\\\.\\C:\\App", DestinationInvalid, nullptr},
        {"C:\\x\\CON", DestinationInvalid, nullptr},
        {"C:\\a|b", DestinationInvalid, nullptr},
        {"C:\\a?", DestinationInvalid, nullptr},
        {"C:\\x\\...\\App", DestinationInvalid, nullptr},
    };
    // The output is filled beforehand so that a refusal which still wrote to it would show. An
    // accepted "C:\App. ." must replace it with "C:\App", the dots and spaces at the end dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string canonical = "untouched";
        EXPECT_EQ(canonicalDestination(c.typed, &canonical), c.result);
        EXPECT_EQ(canonical,
                  c.canonical != nullptr ? c.canonical : "untouched");
    }
    // A short name is another spelling of the same folder.
    char shortName[MAX_PATH] = {};
    // The call returns 0 on failure, and the buffer would then be no use for building a path. On a
    // volume without short names it gives back the long name, and the expected result is the same.
    ASSERT_GT(GetShortPathNameA("C:\\Program Files", shortName, MAX_PATH), 0u);
    std::string canonical;
    EXPECT_EQ(canonicalDestination(
                  (std::string(shortName) + "\\Lyrenta").c_str(), &canonical),
              DestinationAccepted);
    EXPECT_EQ(canonical, "C:\\Program Files\\Lyrenta");
    // What installDir holds (259 characters) and one more.
    std::string fits = "C:";
    while (fits.size() < MAX_PATH - 1) fits += "\\abcdefghi";
    // Each round adds 10 characters to the first 2, so the loop ends at 262 and the cut brings it
    // to 259. The cut falls inside a name, leaving "\abcdef" at the end, so there is no trailing
    // separator to be dropped and change the length.
    fits.resize(MAX_PATH - 1);
    EXPECT_EQ(canonicalDestination(fits.c_str(), &canonical),
              DestinationAccepted);
    // One character more makes 260, which leaves no room for the terminating null in a buffer of
    // MAX_PATH.
    EXPECT_EQ(canonicalDestination((fits + "b").c_str(), &canonical),
              DestinationTooLong);
    // Null gets the same verdict as an empty string.
    EXPECT_EQ(canonicalDestination(nullptr, &canonical), DestinationNotFull);
}

TEST(CanonicalDestination, ALogInsideTheFolderIsFoundUnderAnySpelling) {
    const std::string folder = "C:\\Program Files\\Lyrenta";
    char shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA("C:\\Program Files", shortName, MAX_PATH), 0u);
    // Combines three spellings: a short name, a "skins\.." that cancels out, and a trailing dot
    // that Windows drops. What remains is install.rec directly in the folder.
    const std::string viaShortName =
        std::string(shortName) + "\\Lyrenta\\skins\\..\\install.rec.";
    // isSameOrBelow gets the log's path only after fullPathOf has resolved it. Letter case and the
    // direction of the slashes must not matter either.
    for (const std::string& log :
         {std::string("C:\\Program Files\\Lyrenta\\install.rec"),
          std::string("c:/program files/lyrenta/uninstall.exe"), viaShortName,
          std::string(
              "\\\\?\\C:\\Program Files\\Lyrenta\\system\\english.lng")}) {
        SCOPED_TRACE(log);
        EXPECT_TRUE(isSameOrBelow(fullPathOf(log), folder));
    }
    // The first two share all the letters of the folder's path and then go on with ".log" or
    // "Old". A plain prefix comparison would accept them; the folder's name has to end where the
    // match ends.
    for (const char* log : {"C:\\Program Files\\Lyrenta.log",
                            "C:\\Program Files\\LyrentaOld\\install.rec",
                            "C:\\logs\\install.rec"}) {
        SCOPED_TRACE(log);
        EXPECT_FALSE(isSameOrBelow(fullPathOf(log), folder));
    }
}

// One round of creating a path and removing it again, with an optional file put in between to keep
// a level from going.
struct RemoveCase {
    const char* name;
    const char* path;     // created under the scratch folder
    const char* blocker;  // a file put into this level afterwards, or null
    int result;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
};

// An empty string under `kept` stands for the scratch folder itself. It was there before the path
// was created, so removal must stop short of it.
const RemoveCase removeCases[] = {
    {"RemovesWhatWasCreated",
     "A\\B",
     nullptr,
     CreatedDirectoriesRemoved,
     {"A\\B", "A"},
     {""}},
    {"TrailingBackslash",
     "A\\B\\",
     nullptr,
     CreatedDirectoriesRemoved,
     {"A\\B", "A"},
     {""}},
    // The levels below the one that cannot go are already removed.
    {"StopsAtALevelInUse",
     "A\\B\\C",
     "A\\note.txt",
     CreatedDirectoriesRemoveFailed,
     {"A\\B\\C", "A\\B"},
     {"A", ""}},
    {"LastLevelNotEmpty",
     "A\\B",
     "A\\B\\note.txt",
     CreatedDirectoriesRemoveFailed,
     {},
     {"A\\B", "A"}},
};

class RemoveCreatedDirectoriesTest
    : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveCreatedDirectoriesTest, RemovesUpToTheFirstCreatedLevel) {
    const RemoveCase& c = GetParam();
    ScratchDir scratch;
    const std::string root = rootOf(scratch);
    const std::string path = root + c.path;
    // Filled by createDirectoryPath and handed on to removeCreatedDirectories, which takes from it
    // how far up it may remove.
    size_t firstCreated = 0;
    // Without a successful creation the position would mean nothing to the removal, so the test
    // ends here on failure.
    ASSERT_EQ(createDirectoryPath(path.c_str(), &firstCreated),
              DirectoryPathCreated);
    // Written only now because the level it goes into has just been created.
    if (c.blocker != nullptr) writeFileBytes(root + c.blocker, {1});

    // Removal goes from the deepest level upwards. For "A\B\C" with A\note.txt, C and B go, A is
    // not empty and the call fails, leaving A and the scratch folder. With the file in the last
    // level, nothing goes at all.
    EXPECT_EQ(removeCreatedDirectories(path.c_str(), firstCreated), c.result);
    for (const char* folder : c.gone)
        EXPECT_FALSE(isFolder(root + folder)) << folder;
    for (const char* folder : c.kept)
        EXPECT_TRUE(isFolder(root + folder)) << folder;
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveCreatedDirectoriesTest,
                         ::testing::ValuesIn(removeCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
