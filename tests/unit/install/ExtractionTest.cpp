// Payload extraction on the real file system under Wine: where each entry
// lands, what the progress callback hears, the shared system library by
// its version, and the failures the worker turns into its boxes.

#include "install/PayloadExtraction.h"
#include "install/TargetFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/DebugTrace.h"
#include "core/Handles.h"
#include "install/FileHelpers.h"
#include "install/InstallRecord.h"
#include "install/InstallRecordFile.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/unit/install/InstallTestKit.h"

namespace {

struct ProgressCall {
    std::string target;
    int percent;
    int index;
    int count;
    bool operator==(const ProgressCall& other) const {
        return target == other.target && percent == other.percent &&
               index == other.index && count == other.count;
    }
};

std::vector<ProgressCall> progressCalls;
void recordProgress(const char* target, int percent, int index, int count) {
    progressCalls.push_back({target, percent, index, count});
}

void PrintTo(const ProgressCall& call, std::ostream* out) {
    *out << call.target << " " << call.percent << "% " << call.index << "/"
         << call.count;
}

constexpr char SharedEntry[] = "/files/windows/system/msvcrt.dll";
constexpr char SharedBytes[] = "the packed shared library";

class ExtractionTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        progressCalls.clear();
        destination = path("dest");
    }

    int extract(MemoryPackage& package, const std::string& directory,
                size_t failedSize = sizeof failed) {
        failed[0] = '\0';
        const InstallServices handedIn = services();
        return extractPayload(handedIn, package.archive(), catalog.get(),
                              directory.c_str(), recordProgress, failed,
                              failedSize);
    }

    // Into `destination`, through target files and a record of the test's.
    int extractInto(MemoryPackage& package, InstallRecordFile* record,
                    TargetFiles* files) {
        failed[0] = '\0';
        const InstallServices handedIn = services();
        return extractPayload(handedIn, package.archive(), catalog.get(),
                              destination.c_str(), nullptr, failed,
                              sizeof failed, record, files);
    }

    std::string systemLibrary() const {
        return const_cast<ExtractionTest*>(this)->folders().system +
               "\\lyrshared.dll";
    }

    // Puts a stand-in of the shared library into the scratch system
    // directory: "old" is just below the version the player needs, "new"
    // is exactly that version.
    void installSystemCopy(const char* age) {
        std::string source = binaryDirectory() + "\\testdata\\install\\" + age +
                             "\\lyrshared.dll";
        ASSERT_TRUE(CopyFileA(source.c_str(), systemLibrary().c_str(), FALSE))
            << source;
    }

    void createSharedDllsKey() {
        ASSERT_TRUE(setStoredValue(
            HKEY_LOCAL_MACHINE,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls",
            "unrelated", REG_DWORD, std::string(4, '\0')));
    }

    StoredValue sharedCount() const {
        return readStoredValue(
            HKEY_LOCAL_MACHINE,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls",
            systemLibrary().c_str());
    }

    EnglishCatalog catalog;
    std::string destination;
    char failed[32768];
};

std::string dword(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

TEST_F(ExtractionTest,
       EntriesLandBelowTheDestinationWithOrWithoutTrailingSlash) {
    for (const char* suffix : {"", "\\"}) {
        SCOPED_TRACE(std::string("destination ends in '") + suffix + "'");
        MemoryPackage package;
        package.add("/res/license_english", "not payload");
        package.add("/files/readme.txt", "readme");
        package.addNumbered(7, "numbered");
        package.add("/files/system/english.lng", "language");
        package.add("/FILES/upper.txt", "wrong case");
        package.add("/filesystem.txt", "no slash after files");
        package.add("/files/a/b/deep.bin", std::string("\0\1\2", 3));
        ASSERT_TRUE(package.open());
        std::string directory = destination + suffix;
        progressCalls.clear();

        ASSERT_EQ(ExtractDone, extract(package, directory));

        EXPECT_EQ("readme", readFileBytes(destination + "\\readme.txt"));
        EXPECT_EQ("language",
                  readFileBytes(destination + "\\system\\english.lng"));
        EXPECT_EQ(std::string("\0\1\2", 3),
                  readFileBytes(destination + "\\a\\b\\deep.bin"));
        std::vector<std::string> expectedFiles = {
            "a\\b\\deep.bin", "readme.txt", "system\\english.lng"};
        std::vector<std::string> files = filesBelow(destination);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(expectedFiles, files);

        const std::string readme = destination + "\\readme.txt";
        const std::string lng = destination + "\\system\\english.lng";
        const std::string deep = destination + "\\a\\b\\deep.bin";
        std::vector<ProgressCall> expected = {
            {readme, 0, 1, 3}, {readme, 50, 1, 3}, {readme, 100, 1, 3},
            {lng, 0, 2, 3},    {lng, 50, 2, 3},    {lng, 100, 2, 3},
            {deep, 0, 3, 3},   {deep, 50, 3, 3},   {deep, 100, 3, 3},
        };
        EXPECT_EQ(expected, progressCalls);
        EXPECT_TRUE(boxes().boxes.empty());
    }
}

TEST_F(ExtractionTest, NamesThatWouldLeaveTheDestinationAreNeverWritten) {
    MemoryPackage package;
    // Each would climb out, name a drive or a stream, a device, or a file
    // Windows renames by dropping a trailing dot or space.
    for (const char* hostile :
         {"/files/../escape.txt", "/files/a/../../escape2.txt",
          "/files/./dot.txt", "/files//rooted.txt", "/files/C:escape3.txt",
          "/files/x:stream", "/files/\\escape4.txt", "/files/con",
          "/files/sub/nul.txt", "/files/.. /escape5.txt", "/files/dots./x.txt",
          "/files/space /x.txt", "/files/"})
        package.add(hostile, "hostile");
    package.add("/files/kept.txt", "kept");
    ASSERT_TRUE(package.open());

    ASSERT_EQ(ExtractDone, extract(package, destination));

    std::vector<std::string> inDestination = filesBelow(destination);
    EXPECT_EQ(std::vector<std::string>{"kept.txt"}, inDestination);
    // Nothing beside the destination either: only the scratch folders.
    std::vector<std::string> inScratch = filesBelow(scratch().path());
    EXPECT_EQ(std::vector<std::string>{"dest\\kept.txt"}, inScratch);
    // Counted like entries that cannot be loaded: the kept file is the
    // fourteenth of fourteen.
    ASSERT_FALSE(progressCalls.empty());
    EXPECT_EQ(14, progressCalls.back().index);
    EXPECT_EQ(14, progressCalls.back().count);
    EXPECT_EQ(3u, progressCalls.size());
}

enum class SystemCopy { None, Old, New, OldLocked };

struct SharedCase {
    const char* name;
    SystemCopy copy;
    bool written;       // the packed library replaces the system copy
    const char* count;  // SharedDlls count afterwards, 4 bytes, or null
};

class SharedLibraryTest : public ExtractionTest,
                          public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedLibraryTest, SystemCopyIsKeptOrReplacedByItsVersion) {
    const SharedCase& c = GetParam();
    createSharedDllsKey();
    if (c.copy == SystemCopy::Old || c.copy == SystemCopy::OldLocked)
        installSystemCopy("old");
    if (c.copy == SystemCopy::New) installSystemCopy("new");
    std::string before = readFileBytes(systemLibrary());
    KernelHandle lock;
    if (c.copy == SystemCopy::OldLocked)
        lock.reset(CreateFileA(systemLibrary().c_str(), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr));

    MemoryPackage package;
    package.add("/files/one.txt", "1");
    package.add("/files/two.txt", "2");
    package.add("/FILES/Windows/System/MSVCRT.DLL", "wrong case of prefix");
    package.add("/files/Windows/System/MSVCRT.dll", SharedBytes);
    package.add("/files/three.txt", "3");
    ASSERT_TRUE(package.open());

    ASSERT_EQ(ExtractDone, extract(package, destination));
    lock.reset();

    // Compared as a whole without printing a library's bytes.
    std::string after = readFileBytes(systemLibrary());
    if (c.written)
        EXPECT_TRUE(after == SharedBytes) << after.size() << " bytes";
    else
        EXPECT_TRUE(after == before) << after.size() << " bytes";
    StoredValue count = sharedCount();
    if (c.count == nullptr) {
        EXPECT_FALSE(count.found);
    } else {
        ASSERT_TRUE(count.found);
        EXPECT_EQ(DWORD(REG_DWORD), count.type);
        EXPECT_EQ(std::string(c.count, 4), count.bytes);
    }

    // Four payload entries; the library raises no index and repeats the
    // index of the entry before it when it is written.
    std::vector<std::pair<std::string, int>> seen;
    for (const ProgressCall& call : progressCalls) {
        EXPECT_EQ(4, call.count);
        if (call.percent == 0) seen.push_back({call.target, call.index});
    }
    std::vector<std::pair<std::string, int>> expected = {
        {destination + "\\one.txt", 1}, {destination + "\\two.txt", 2}};
    if (c.copy != SystemCopy::New) expected.push_back({systemLibrary(), 2});
    expected.push_back({destination + "\\three.txt", 3});
    EXPECT_EQ(expected, seen);
    EXPECT_FALSE(isDirectory(destination + "\\Windows"));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SharedLibraryTest,
    ::testing::Values(
        SharedCase{"NewEnoughOnlyCounted", SystemCopy::New, false,
                   "\x01\0\0\0"},
        SharedCase{"OlderReplaced", SystemCopy::Old, true, "\x01\0\0\0"},
        SharedCase{"AbsentWritten", SystemCopy::None, true, "\x01\0\0\0"},
        SharedCase{"LockedPassedOver", SystemCopy::OldLocked, false, nullptr}),
    [](const ::testing::TestParamInfo<SharedCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ExtractionTest, SharedCountGrowsFromAnEarlierCountAndResetsAForeignOne) {
    createSharedDllsKey();
    installSystemCopy("new");
    MemoryPackage package;
    package.add(SharedEntry, SharedBytes);
    ASSERT_TRUE(package.open());
    const char* key =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

    ASSERT_TRUE(setStoredValue(HKEY_LOCAL_MACHINE, key, systemLibrary().c_str(),
                               REG_DWORD, dword(41)));
    ASSERT_EQ(ExtractDone, extract(package, destination));
    EXPECT_EQ(dword(42), sharedCount().bytes);
    // A retry counts again.
    ASSERT_EQ(ExtractDone, extract(package, destination));
    EXPECT_EQ(dword(43), sharedCount().bytes);

    for (auto stored : {std::make_pair(DWORD(REG_SZ), std::string("12")),
                        std::make_pair(DWORD(REG_BINARY), dword(7) + "x")}) {
        ASSERT_TRUE(setStoredValue(HKEY_LOCAL_MACHINE, key,
                                   systemLibrary().c_str(), stored.first,
                                   stored.second));
        ASSERT_EQ(ExtractDone, extract(package, destination));
        EXPECT_EQ(DWORD(REG_DWORD), sharedCount().type);
        EXPECT_EQ(dword(1), sharedCount().bytes);
    }
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ExtractionTest, SharedLibraryWithoutTheCountKeyIsStillHandled) {
    installSystemCopy("old");
    MemoryPackage package;
    package.add(SharedEntry, SharedBytes);
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ExtractDone, extract(package, destination));
    EXPECT_EQ(SharedBytes, readFileBytes(systemLibrary()));
    EXPECT_FALSE(
        keyExists(HKEY_LOCAL_MACHINE,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls"));
}

TEST_F(ExtractionTest, TargetThatCannotBeCreatedStopsWithItsPath) {
    MemoryPackage package;
    package.add("/files/first.txt", "first");
    package.add("/files/held.txt", "new content");
    package.add("/files/after.txt", "after");
    ASSERT_TRUE(package.open());
    CreateDirectoryA(destination.c_str(), nullptr);
    const std::string held = destination + "\\held.txt";
    ASSERT_TRUE(writeFileBytes(held, "old content"));

    const std::vector<std::string>& traces = this->traces().lines;
    {
        // Held open without sharing by another program: no question.
        KernelHandle other(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(other);
        EXPECT_EQ(ExtractCreateFailed, extract(package, destination));
        EXPECT_EQ(held, std::string(failed));
        // A small buffer gets the path cut to its size.
        EXPECT_EQ(ExtractCreateFailed, extract(package, destination, 8));
        EXPECT_EQ(held.substr(0, 7), std::string(failed));
    }
    EXPECT_TRUE(boxes().boxes.empty());
    EXPECT_EQ("first", readFileBytes(destination + "\\first.txt"));
    EXPECT_EQ("old content", readFileBytes(held));
    EXPECT_FALSE(fileExists(destination + "\\after.txt"));

    // A folder in the way of the file.
    ASSERT_TRUE(DeleteFileA(held.c_str()));
    ASSERT_TRUE(CreateDirectoryA(held.c_str(), nullptr));
    EXPECT_EQ(ExtractCreateFailed, extract(package, destination));
    EXPECT_EQ(held, std::string(failed));
    EXPECT_TRUE(boxes().boxes.empty());
    // One box for both causes; the trace tells them apart.
    ASSERT_EQ(3u, traces.size());
    EXPECT_NE(std::string::npos, traces[0].find(held + " (error 32)"))
        << traces[0];
    EXPECT_NE(std::string::npos, traces[2].find(held + " (error 5)"))
        << traces[2];

    // Once it is out of the way, a retry writes everything.
    ASSERT_TRUE(RemoveDirectoryA(held.c_str()));
    EXPECT_EQ(ExtractDone, extract(package, destination));
    EXPECT_EQ("new content", readFileBytes(held));
    EXPECT_EQ("after", readFileBytes(destination + "\\after.txt"));
}

// Links planted below the destination (made from the Unix side before the
// run): the file link "system\\english.lng" is refused with its path, its
// target untouched. A folder link on a
// file's way refuses the run with that link's path, and nothing is created
// through it.
TEST_F(ExtractionTest, NothingIsWrittenThroughALinkBelowTheDestination) {
    const std::string root = binaryDirectory() + "\\testdata\\install-links";
    const std::string dest = root + "\\dest";
    const std::string elsewhere = root + "\\elsewhere";
    ASSERT_EQ("somebody else", readFileBytes(elsewhere + "\\file.txt"))
        << "the planted links are missing: run install_links_planted";

    MemoryPackage catalogue;
    catalogue.add("/files/system/english.lng", "the catalogue");
    ASSERT_TRUE(catalogue.open());
    const std::string link = dest + "\\system\\english.lng";
    EXPECT_EQ(ExtractCreateFailed, extract(catalogue, dest));
    EXPECT_EQ(link, std::string(failed));
    EXPECT_EQ("somebody else", readFileBytes(elsewhere + "\\file.txt"));
    EXPECT_TRUE(filesBelow(elsewhere + "\\folder").empty());

    MemoryPackage help;
    help.add("/files/readme.txt", "read me");
    help.add("/files/help_de/01.htm", "Hilfe");
    ASSERT_TRUE(help.open());
    EXPECT_EQ(ExtractCreateFailed, extract(help, dest));
    EXPECT_EQ(dest + "\\help_de", std::string(failed));
    EXPECT_TRUE(filesBelow(elsewhere + "\\folder").empty());
    EXPECT_EQ("read me", readFileBytes(dest + "\\readme.txt"));

    // The record is never appended through a link, nor created where a
    // link to nothing lies.
    for (const char* name : {"install.rec", "dangling.rec"}) {
        SCOPED_TRACE(name);
        InstallRecordFile record;
        EXPECT_FALSE(record.open(dest + "\\" + name));
        record.installationBegins(dest);
    }
    EXPECT_EQ("somebody else", readFileBytes(elsewhere + "\\record.txt"));
    EXPECT_FALSE(fileExists(elsewhere + "\\none.txt"));
    // A plain record beside them opens.
    InstallRecordFile own;
    EXPECT_TRUE(own.open(dest + "\\own.rec"));
}

// Files this run wrote, and their folder swapped for a link to another
// folder before the run is undone (scripts/with-link-fixture makes the
// swap when asked: the install_swap_tests entry; the plain run skips
// this): what lies behind the link stays.
TEST_F(ExtractionTest,
       AnUndoneFileIsNeverRemovedThroughAFolderSwappedForALink) {
    const std::string root = environmentDirectory("LYRENTA_LINK_FIXTURE");
    if (root.empty()) GTEST_SKIP() << "run by install_swap_tests";
    const std::string inside = root + "\\inside";
    const std::string outside = root + "\\outside\\odir\\h.txt";
    ASSERT_EQ("outside h\n", readFileBytes(outside));
    TargetFiles files(inside + "\\", nullptr);
    for (const char* name : {"g.txt", "h.txt"}) {
        const std::string written = inside + "\\sub\\" + name;
        KernelHandle file;
        bool existed = false;
        ASSERT_EQ(TargetFiles::Created,
                  files.create(written, false, &file, &existed));
        files.finish(&file, written, existed);
    }
    EXPECT_TRUE(files.putBack(inside + "\\sub\\g.txt"));
    EXPECT_FALSE(fileExists(inside + "\\sub\\g.txt"));

    ASSERT_TRUE(writeFileBytes(root + "\\swap-request", ""));
    const DWORD start = GetTickCount();
    while (!fileExists(root + "\\swap-done") && GetTickCount() - start < 10000)
        Sleep(10);
    ASSERT_TRUE(fileExists(root + "\\swap-done"));
    EXPECT_FALSE(files.putBack(inside + "\\sub\\h.txt"));
    EXPECT_EQ("outside h\n", readFileBytes(outside));
}

// A file that fails part-way (a full disk) is never left half-written: it
// goes, and the file it was replacing comes back byte for byte.
TEST_F(ExtractionTest, AFileThatFailsPartWayGoesAndTheEarlierOneComesBack) {
    CreateDirectoryA(destination.c_str(), nullptr);
    const std::string earlier = destination + "\\earlier.txt";
    const std::string fresh = destination + "\\fresh.txt";
    ASSERT_TRUE(writeFileBytes(earlier, "the earlier bytes"));
    {
        TargetFiles files(destination + "\\", nullptr);
        for (const std::string& target : {earlier, fresh}) {
            KernelHandle file;
            bool existed = false;
            ASSERT_EQ(TargetFiles::Created,
                      files.create(target, false, &file, &existed));
            EXPECT_EQ(target == earlier, existed);
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.get(), "half", 4, &written, nullptr));
            files.abandon(&file, target);
        }
    }
    EXPECT_EQ("the earlier bytes", readFileBytes(earlier));
    EXPECT_FALSE(fileExists(fresh));
    // Nothing kept aside is left once the run is over.
    EXPECT_EQ(std::vector<std::string>{"earlier.txt"}, filesBelow(destination));
}

// Target files whose file `full` cannot be written, as on a full disk: it
// is created (what was there moved aside), but its handle refuses writes.
class FullDiskFiles : public TargetFiles {
public:
    FullDiskFiles(const std::string& directory, ChangeRecorder* recorder,
                  const std::string& full)
        : TargetFiles(directory, recorder), full_(full) {}
    Outcome create(const std::string& path, bool replaceReadOnly,
                   KernelHandle* file, bool* existed) override {
        const Outcome outcome =
            TargetFiles::create(path, replaceReadOnly, file, existed);
        if (outcome != Created || path != full_) return outcome;
        HANDLE readOnly = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), file->get(),
                            GetCurrentProcess(), &readOnly, GENERIC_READ, FALSE,
                            0))
            file->reset(readOnly);
        return outcome;
    }

private:
    std::string full_;
};

// The extraction meets a file it cannot write whole (a full disk), new or
// over an earlier one: the run fails naming it, the file is not left
// behind (half-written, the next run would record it as there before and
// the uninstaller keep it), the earlier bytes come back, and the record
// names only the files written whole.
TEST_F(ExtractionTest, AWriteThatFailsLeavesNoFileAndRecordsNone) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        const std::string dest = path(earlier ? "over" : "new");
        ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
        const std::string first = dest + "\\a.txt";
        const std::string full = dest + "\\b.exe";
        if (earlier) {
            ASSERT_TRUE(writeFileBytes(full, "the earlier player"));
        }
        MemoryPackage package;
        package.add("/files/a.txt", "read me");
        package.add("/files/b.exe", "the new player");
        package.add("/files/c/base.lgf", "skin");
        ASSERT_TRUE(package.open());
        InstallRecordFile record;
        FullDiskFiles files(dest + "\\", &record, full);
        const InstallServices handedIn = services();

        EXPECT_EQ(ExtractWriteFailed,
                  extractPayload(handedIn, package.archive(), catalog.get(),
                                 dest.c_str(), recordProgress, failed,
                                 sizeof failed, &record, &files));
        EXPECT_EQ(full, std::string(failed));
        files.discardAside();
        EXPECT_EQ(earlier ? "the earlier player" : "", readFileBytes(full));
        EXPECT_EQ(earlier, fileExists(full));
        std::vector<std::string> written;
        for (const RecordItem& item : record.itemsThisRun())
            if (item.kind == RecordItem::File) written.push_back(item.path);
        EXPECT_EQ(std::vector<std::string>{first}, written);
    }
}

// Target files that count how often the extraction asks for each folder.
class FolderCountingFiles : public TargetFiles {
public:
    using TargetFiles::TargetFiles;
    FolderOutcome prepareFolder(const std::string& folder,
                                std::string* link) override {
        ++asks[folder];
        return TargetFiles::prepareFolder(folder, link);
    }
    std::map<std::string, int> asks;
};

// Many files in few folders, listed in turn (the order a package may have
// when a folder's files and its subfolders' sort around each other): each
// folder is checked once, not once per file nor once per change of
// folder; each level made is recorded once; and each file's recorded size
// and time are what the uninstaller will find after the handle closed.
TEST_F(ExtractionTest, EachFolderIsCheckedOnceWhateverTheOrderOfItsFiles) {
    MemoryPackage package;
    constexpr int PerFolder = 40;
    for (int i = 0; i < PerFolder; ++i) {
        const std::string n = std::to_string(i);
        package.add("/files/top" + n + ".txt", "top " + n);
        package.add("/files/skins/skin" + n + ".lgf", "skin " + n);
        package.add("/files/help/de/page" + n + ".htm", std::string(i, 'h'));
    }
    ASSERT_TRUE(package.open());
    InstallRecordFile record;
    FolderCountingFiles files(destination + "\\", &record);

    ASSERT_EQ(ExtractDone, extractInto(package, &record, &files));

    const std::map<std::string, int> once = {{destination, 1},
                                             {destination + "\\help\\de", 1},
                                             {destination + "\\skins", 1}};
    EXPECT_EQ(once, files.asks);
    EXPECT_EQ(size_t(3 * PerFolder), filesBelow(destination).size());
    EXPECT_EQ("skin 39", readFileBytes(destination + "\\skins\\skin39.lgf"));

    std::vector<std::string> folders;
    size_t checked = 0;
    for (const RecordItem& item : record.itemsThisRun()) {
        if (item.kind == RecordItem::Folder) folders.push_back(item.path);
        if (item.kind != RecordItem::File) continue;
        WIN32_FILE_ATTRIBUTE_DATA now;
        ASSERT_TRUE(GetFileAttributesExA(item.path.c_str(),
                                         GetFileExInfoStandard, &now))
            << item.path;
        EXPECT_EQ(item.size,
                  (uint64_t(now.nFileSizeHigh) << 32) | now.nFileSizeLow)
            << item.path;
        EXPECT_EQ(item.time,
                  (uint64_t(now.ftLastWriteTime.dwHighDateTime) << 32) |
                      now.ftLastWriteTime.dwLowDateTime)
            << item.path;
        ++checked;
    }
    EXPECT_EQ(size_t(3 * PerFolder), checked);
    const std::vector<std::string> made = {destination + "\\skins",
                                           destination + "\\help",
                                           destination + "\\help\\de"};
    EXPECT_EQ(made, folders);
}

// A reinstallation over the same folders: each folder is there already,
// and is still checked once, not once per file; none of them is recorded
// as made by this run.
TEST_F(ExtractionTest, AReinstallationChecksEachExistingFolderOnce) {
    MemoryPackage package;
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        package.add("/files/top" + n + ".txt", "top " + n);
        package.add("/files/skins/skin" + n + ".lgf", "skin " + n);
    }
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ExtractDone, extract(package, destination));

    InstallRecordFile record;
    FolderCountingFiles files(destination + "\\", &record);
    ASSERT_EQ(ExtractDone, extractInto(package, &record, &files));

    const std::map<std::string, int> once = {{destination, 1},
                                             {destination + "\\skins", 1}};
    EXPECT_EQ(once, files.asks);
    for (const RecordItem& item : record.itemsThisRun()) {
        if (item.kind == RecordItem::Folder) {
            EXPECT_EQ(0u, once.count(item.path)) << item.path;
        }
    }
}

TEST_F(ExtractionTest, PackageWithoutPayloadExtractsNothing) {
    MemoryPackage package;
    package.add("/res/installoptions.xml", "<InstallOptions/>");
    ASSERT_TRUE(package.open());
    EXPECT_EQ(ExtractDone, extract(package, destination));
    EXPECT_TRUE(progressCalls.empty());
    EXPECT_FALSE(isDirectory(destination));
}

// The size the uninstall entry states: every payload file as it lands,
// one the pack tool stored as it is (too short to gain from compressing)
// as much as one it compressed; the package's own entries count nothing.
TEST_F(ExtractionTest, PayloadSizeCountsStoredAndCompressedFilesAlike) {
    MemoryPackage package;
    const std::string stored = "player";
    const std::string compressed(4096, 'x');
    package.add("/files/Lyrenta.exe", stored);
    package.add("/files/readme.htm", compressed);
    package.add("/res/installoptions.xml", "<InstallOptions/>");
    ASSERT_TRUE(package.open());
    const PackageDirectory* listing = package.archive().directory();
    ASSERT_NE(nullptr, listing);
    for (const PackageEntry& entry : listing->entries) {
        if (entry.name == "/files/Lyrenta.exe") {
            ASSERT_FALSE(entry.isCompressed()) << "the fixture needs it stored";
        }
    }
    EXPECT_EQ(stored.size() + compressed.size(),
              payloadSize(package.archive()));
}

// Whether this Wine refuses to open a read-only file for writing. Run as
// root it does not (root ignores the missing write bit that stands for the
// attribute); the unprivileged run of these tests sets
// LYRENTA_REQUIRE_READ_ONLY so that they cannot pass by being skipped.
bool readOnlyIsHonoured(const std::string& probe) {
    writeFileBytes(probe, "probe");
    setReadOnly(probe.c_str(), true, false);
    KernelHandle file(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    bool honoured = !file;
    file.reset();
    setReadOnly(probe.c_str(), false, true);
    DeleteFileA(probe.c_str());
    return honoured;
}

class ReadOnlyTargetTest : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        if (HasFatalFailure()) return;
        if (!readOnlyIsHonoured(path("probe"))) {
            if (std::getenv("LYRENTA_REQUIRE_READ_ONLY") != nullptr)
                FAIL() << "read-only files open for writing in this run";
            GTEST_SKIP() << "Wine runs as root: read-only files open for "
                            "writing; see the unprivileged run";
        }
        package.add("/files/locked.txt", "new content");
        package.add("/files/after.txt", "after");
        ASSERT_TRUE(package.open());
        CreateDirectoryA(destination.c_str(), nullptr);
        target = destination + "\\locked.txt";
        ASSERT_TRUE(writeFileBytes(target, "old content"));
        ASSERT_TRUE(setReadOnly(target.c_str(), true, false));
    }

    void TearDown() override {
        setReadOnly(target.c_str(), false, true);
        ExtractionTest::TearDown();
    }

    MemoryPackage package;
    std::string target;
};

TEST_F(ReadOnlyTargetTest, YesReplacesTheFile) {
    boxes().answers = {IDYES};
    ASSERT_EQ(ExtractDone, extract(package, destination));
    ASSERT_EQ(1u, boxes().boxes.size());
    const RecordedBox& box = boxes().boxes[0];
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ("Error writing to the file '" + target +
                  "' : this file is read-only. Do you want to overwrite it "
                  "anyway?",
              box.text);
    EXPECT_EQ("Lyrenta Installer", box.caption);
    EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), box.type);
    EXPECT_EQ("new content", readFileBytes(target));
    EXPECT_FALSE(isReadOnly(target.c_str()));
    EXPECT_EQ("after", readFileBytes(destination + "\\after.txt"));
}

TEST_F(ReadOnlyTargetTest, NoStopsWithThePathAndKeepsTheFile) {
    boxes().answers = {IDNO};
    ASSERT_EQ(ExtractCreateFailed, extract(package, destination));
    EXPECT_EQ(1u, boxes().boxes.size());
    EXPECT_EQ(target, std::string(failed));
    EXPECT_EQ("old content", readFileBytes(target));
    EXPECT_TRUE(isReadOnly(target.c_str()));
    EXPECT_FALSE(fileExists(destination + "\\after.txt"));
    // A retry asks again.
    boxes().answers = {IDNO};
    ASSERT_EQ(ExtractCreateFailed, extract(package, destination));
    EXPECT_EQ(2u, boxes().boxes.size());
}

TEST_F(ExtractionTest, FileVersionsAndTheMinimum) {
    installSystemCopy("old");
    const std::string copy = path("versioned.dll");
    ASSERT_TRUE(CopyFileA(systemLibrary().c_str(), copy.c_str(), FALSE));
    DWORD low = 0, high = 0;
    ASSERT_EQ(0, getFileVersion(copy.c_str(), &low, &high));
    EXPECT_EQ(DWORD(0x00060001), high);
    EXPECT_EQ(DWORD(8636u << 16), low);
    // The module loaded from the system directory, compared word by word.
    const std::string loaded = systemLibrary();
    EXPECT_FALSE(
        isModuleVersionAtLeast(loaded.c_str(), 8637u << 16, 0x00060001));
    EXPECT_TRUE(
        isModuleVersionAtLeast(loaded.c_str(), 8636u << 16, 0x00060001));
    EXPECT_TRUE(
        isModuleVersionAtLeast(loaded.c_str(), 0xFFFFFFFFu, 0x00060000));
    EXPECT_FALSE(isModuleVersionAtLeast(loaded.c_str(), 0, 0x00060002));

    const std::string plain = path("plain.txt");
    ASSERT_TRUE(writeFileBytes(plain, "no version"));
    EXPECT_EQ(-1, getFileVersion(plain.c_str(), &low, &high));
    EXPECT_FALSE(isModuleVersionAtLeast(plain.c_str(), 0, 0));
    EXPECT_FALSE(isModuleVersionAtLeast(path("missing.dll").c_str(), 0, 0));
}

}  // namespace
