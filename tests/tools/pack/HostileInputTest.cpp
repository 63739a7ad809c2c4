#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "ToolRunner.h"
#include "tests/unit/package/TestPackages.h"
#include "tools/pack/ConfinedFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
namespace tp = testpkg;

// Packages, payloads and target folders laid out to make the tool write
// outside its target, destroy its input or run without end; each must be
// refused with a message and leave every file as it was.

namespace {

using Tree = std::vector<std::pair<std::string, std::string>>;

tp::Bytes setupOf(const tp::Bytes& package) {
    return tp::makeSetup(tp::bytesOf("MZ a stand-in program"), package);
}

unsigned long ownProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return (unsigned long)getpid();
#endif
}

// A symbolic link at `link` to `target`; false when this system cannot make
// one. The C++ library of the Windows build cannot, so there it is the
// system's own call, which under Wine makes no real link.
bool makeLink(const fs::path& target, const fs::path& link, bool directory) {
#ifdef _WIN32
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                  (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return false;
    DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    std::error_code ignored;
    fs::remove(link, ignored);
    return false;
#else
    if (directory)
        fs::create_directory_symlink(target, link);
    else
        fs::create_symlink(target, link);
    return true;
#endif
}

// Names of everything directly in a directory.
std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// --- extract must not write through a link or over its own input ---------

struct ExtractTrapCase {
    const char* label;
    // Lays the trap below the scratch directory (target/ and outside/
    // exist) and returns the package to extract into target/, or "" when
    // the system cannot lay it.
    std::function<std::string(const ScratchDir&)> make;
    const char* fault;
};

class ExtractTrapTest : public ::testing::TestWithParam<ExtractTrapCase> {};

TEST_P(ExtractTrapTest, RefusedAndNothingChanges) {
    const ExtractTrapCase& c = GetParam();
    ScratchDir scratch;
    fs::create_directories(scratch.path() / "target");
    scratch.write("outside/victim.txt", "victim");
    const std::string package = c.make(scratch);
    if (package.empty()) GTEST_SKIP() << "this system makes no symbolic links";
    const Tree before = treeContents(scratch.path());

    ToolRun run = runTool({"extract", package, "-C", scratch.at("target")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, c.fault)) << run.err;
    EXPECT_EQ(treeContents(scratch.path()), before);
}

// A package of "/ok.txt" and the trap's entry, written to `at`.
std::string packageWith(const ScratchDir& s, const std::string& at,
                        const std::string& entry, bool asSetup) {
    tp::Bytes package = tp::buildV2(
        {tp::stored("/ok.txt", "ok"), tp::stored(entry, "overwritten")});
    s.write(at, asSetup ? setupOf(package) : package);
    return s.at(at);
}

const ExtractTrapCase extractTraps[] = {
    // Extracting a setup into its own folder, and the setup holds an entry
    // of its own file name.
    {"TheSetupItself",
     [](const ScratchDir& s) {
         return packageWith(s, "target/setup.exe", "/setup.exe", true);
     },
     "\"/setup.exe\" is the package being read"},
    {"ThePackageUnderAnotherName",
     [](const ScratchDir& s) {
         std::string package =
             packageWith(s, "outside/p.daf", "/copy.daf", false);
         fs::create_hard_link(package, s.path() / "target/copy.daf");
         return package;
     },
     "\"/copy.daf\" is the package being read"},
    {"FolderLinkToOutside",
     [](const ScratchDir& s) {
         if (!makeLink(s.path() / "outside", s.path() / "target/dir", true))
             return std::string();
         return packageWith(s, "p.daf", "/dir/victim.txt", false);
     },
     "meets a symbolic link at \"/dir\""},
    {"FileLinkToOutside",
     [](const ScratchDir& s) {
         if (!makeLink(s.path() / "outside/victim.txt",
                       s.path() / "target/f.txt", false))
             return std::string();
         return packageWith(s, "p.daf", "/f.txt", false);
     },
     "meets a symbolic link at \"/f.txt\""},
};

INSTANTIATE_TEST_SUITE_P(Traps, ExtractTrapTest,
                         ::testing::ValuesIn(extractTraps),
                         [](const auto& info) { return info.param.label; });

// --- names a Windows disk cannot hold -----------------------------------

struct UnwritableNamesCase {
    const char* label;
    std::vector<std::string> names;
    const char* fault;
};

class UnwritableNamesTest
    : public ::testing::TestWithParam<UnwritableNamesCase> {};

// Refused before the first file is written, on every system: the package
// is meant for a Windows disk, where these fail or replace each other.
TEST_P(UnwritableNamesTest, ExtractRefusesUpFront) {
    const UnwritableNamesCase& c = GetParam();
    ScratchDir scratch;
    std::vector<tp::Entry> entries = {tp::stored("/first.txt", "first")};
    for (const std::string& name : c.names)
        entries.push_back(tp::stored(name, name));
    scratch.write("p.daf", tp::buildV2(entries));

    ToolRun run =
        runTool({"extract", scratch.at("p.daf"), "-C", scratch.at("target")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, c.fault)) << run.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "target"));
}

const UnwritableNamesCase unwritableNames[] = {
    {"DeviceName", {"/files/CON"}, "reserves for a device"},
    {"DeviceNameWithExtension", {"/files/nul.txt"}, "reserves for a device"},
    {"SerialPort", {"/COM1"}, "reserves for a device"},
    {"Pipe", {"/a|b"}, "refuses in file names"},
    {"Question", {"/why?"}, "refuses in file names"},
    {"CaseOnly",
     {"/Readme.txt", "/README.TXT"},
     "\"/README.TXT\" and \"/Readme.txt\" would be one file"},
    {"FileAndDirectoryByCase",
     {"/files/data", "/FILES/Data/x"},
     "\"/FILES/Data\" and \"/files/data\" would be one file"},
    {"FileAndDirectory",
     {"/same", "/same/x"},
     "\"/same\" would be a file and a directory"},
};

INSTANTIATE_TEST_SUITE_P(Names, UnwritableNamesTest,
                         ::testing::ValuesIn(unwritableNames),
                         [](const auto& info) { return info.param.label; });

// --- entries that share bytes --------------------------------------------

const tp::Bytes blobText = tp::textBytes(3000, 5);

// Entries after the first whose records point at the first one's bytes.
tp::Entry pointingAt(const std::string& name, uint32_t offset, uint32_t size,
                     uint32_t unpacked, bool compressed) {
    tp::Entry entry;
    entry.flags = compressed ? 0x1 : 0;
    entry.name = name;
    entry.offset = offset;
    entry.storedSize = size;
    entry.unpackedSize = unpacked;
    return entry;
}

struct SharedBytesCase {
    const char* label;
    std::vector<tp::Entry> entries;
    bool shared;
};

class SharedBytesTest : public ::testing::TestWithParam<SharedBytesCase> {};

TEST_P(SharedBytesTest, VerifyReportsThemAndExtractWantsConsent) {
    const SharedBytesCase& c = GetParam();
    ScratchDir scratch;
    scratch.write("p.daf", tp::buildV2(c.entries));
    const std::string package = scratch.at("p.daf");

    ToolRun verify = runTool({"verify", package});
    ToolRun extract = runTool({"extract", package, "-C", scratch.at("x")});
    if (!c.shared) {
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        EXPECT_EQ(extract.exitCode, 0) << extract.err;
        return;
    }
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_TRUE(contains(verify.err, "share stored bytes")) << verify.err;
    ToolRun json = runTool({"verify", "--json", package});
    EXPECT_TRUE(contains(json.out, "\"ok\":false")) << json.out;
    EXPECT_TRUE(contains(json.out, "share stored bytes")) << json.out;
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_TRUE(contains(extract.err, "share stored bytes")) << extract.err;
    EXPECT_TRUE(contains(extract.err, "--allow-shared")) << extract.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "x"));

    ToolRun allowed =
        runTool({"extract", package, "-C", scratch.at("y"), "--allow-shared"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(treeContents(scratch.path() / "y").size(), c.entries.size());
}

std::vector<tp::Entry> oneBlobForAll() {
    tp::Entry first = tp::compressed("/a", blobText);
    uint32_t size = uint32_t(first.data.size());
    return {first, pointingAt("/b", 0, size, uint32_t(blobText.size()), true),
            pointingAt("/c", 0, size, uint32_t(blobText.size()), true)};
}

const SharedBytesCase sharedBytesCases[] = {
    {"AllRecordsOnOneBlob", oneBlobForAll(), true},
    {"SecondBeginsInsideFirst",
     {tp::stored("/a", "abcdef"), pointingAt("/b", 3, 3, 0, false)},
     true},
    {"LastOverlapsFirstOutOfOrder",
     {tp::stored("/a", "abc"), tp::stored("/b", "def"),
      pointingAt("/c", 2, 2, 0, false)},
     true},
    // Entries that meet end to end, and an empty one at another's offset,
    // share no byte.
    {"TouchingAndEmpty",
     {tp::stored("/a", "abc"), tp::stored("/b", "def"),
      pointingAt("/c", 3, 0, 0, false)},
     false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SharedBytesTest,
                         ::testing::ValuesIn(sharedBytesCases),
                         [](const auto& info) { return info.param.label; });

// Twenty thousand records of one small blob, each claiming 4 GiB: the
// package is under half a megabyte. Even when told to go ahead, extract
// checks the room it needs before it writes the first byte.
TEST(SharedBytesSpaceTest, ExtractChecksTheFreeSpaceFirst) {
    ScratchDir scratch;
    std::vector<tp::Entry> entries = {tp::compressed("/f0", blobText)};
    const uint32_t size = uint32_t(entries[0].data.size());
    for (int i = 1; i < 20000; ++i)
        entries.push_back(
            pointingAt("/f" + std::to_string(i), 0, size, 0xFFFFFFFFu, true));
    scratch.write("p.daf", tp::buildV2(entries));

    ToolRun run = runTool({"extract", scratch.at("p.daf"), "-C",
                           scratch.at("x"), "--allow-shared"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, "the entries need 85895050935705 bytes"))
        << run.err;
    EXPECT_EQ(namesIn(scratch.path() / "x"), std::vector<std::string>{});
}

// --- build and pack outputs that name an input ---------------------------

struct OutputIsInputCase {
    const char* label;
    std::vector<std::string> args;  // "@" stands for the scratch directory
    const char* input;              // what the message names as the input
};

class OutputIsInputTest : public ::testing::TestWithParam<OutputIsInputCase> {};

TEST_P(OutputIsInputTest, RefusedAndTheInputStays) {
    const OutputIsInputCase& c = GetParam();
    ScratchDir scratch;
    scratch.write("stub.exe", "MZ the stub");
    scratch.write("p.daf", tp::buildV2({tp::stored("/a", "a")}));
    scratch.write("payload/a.txt", "a");
    scratch.write("manifest", "/a.txt\n");
    fs::create_directories(scratch.path() / "sub");
    const Tree before = treeContents(scratch.path());

    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg[0] == '@' ? scratch.at(arg.substr(2)) : arg);
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, "is also an input")) << run.err;
    EXPECT_TRUE(contains(run.err, c.input)) << run.err;
    EXPECT_EQ(treeContents(scratch.path()), before);
}

const OutputIsInputCase outputIsInputCases[] = {
    {"BuildOverItsStub",
     {"build", "--stub", "@/stub.exe", "--package", "@/p.daf", "-o",
      "@/stub.exe"},
     "stub.exe"},
    {"BuildOverItsPackage",
     {"build", "--stub", "@/stub.exe", "--package", "@/p.daf", "-o", "@/p.daf"},
     "p.daf"},
    {"BuildOverItsStubSpelledOtherwise",
     {"build", "--stub", "@/stub.exe", "--package", "@/p.daf", "-o",
      "@/sub/../stub.exe"},
     "stub.exe"},
    {"BuildOverAPayloadFile",
     {"build", "--stub", "@/stub.exe", "@/payload", "-o", "@/payload/a.txt"},
     "payload/a.txt"},
    {"PackOverAPayloadFile",
     {"pack", "@/payload", "-o", "@/payload/a.txt"},
     "payload/a.txt"},
    {"PackOverItsManifest",
     {"pack", "@/payload", "--manifest", "@/manifest", "-o", "@/manifest"},
     "manifest"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, OutputIsInputTest,
                         ::testing::ValuesIn(outputIsInputCases),
                         [](const auto& info) { return info.param.label; });

// --- a signed stub -------------------------------------------------------

// A signature covers the stub as it is; the package behind it would be
// hidden from the setup, which looks for it in front of the certificate
// table. The same headers without a table build a setup that verifies.
TEST(SignedStubTest, RefusedWithTheAdviceToSignAfterBuilding) {
    ScratchDir scratch;
    tp::Bytes stub = tp::peHeaders(tp::PeLayout{});
    tp::Bytes certificate(512, 0x30);
    stub.insert(stub.end(), certificate.begin(), certificate.end());
    scratch.write("unsigned.exe", stub);
    tp::setSecurityDirectory(stub, 0x10B, 1024, 512);
    scratch.write("signed.exe", stub);
    scratch.write("p.daf", tp::buildV2({tp::stored("/a", "a")}));

    ToolRun run =
        runTool({"build", "--stub", scratch.at("signed.exe"), "--package",
                 scratch.at("p.daf"), "-o", scratch.at("out.exe")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, "signed.exe: the stub is signed")) << run.err;
    EXPECT_TRUE(contains(run.err, "sign the setup after building it"))
        << run.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "out.exe"));

    ToolRun built = runTool({"build", "--no-lint", "--stub",
                             scratch.at("unsigned.exe"), "--package",
                             scratch.at("p.daf"), "-o", scratch.at("out.exe")});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(runTool({"verify", scratch.at("out.exe")}).exitCode, 0);
}

// --- directories that cannot be read -------------------------------------

struct DirectoryFaultCase {
    const char* label;
    std::function<tp::Bytes()> package;
    const char* fault;
};

class DirectoryFaultTest : public ::testing::TestWithParam<DirectoryFaultCase> {
};

// Inside a setup whose CRC is right, so that only the directory is at fault.
TEST_P(DirectoryFaultTest, TheMessageSaysWhichPart) {
    const DirectoryFaultCase& c = GetParam();
    ScratchDir scratch;
    scratch.write("s.exe", setupOf(c.package()));
    ToolRun run = runTool({"list", scratch.at("s.exe")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(
        run.err, "package directory cannot be read: " + std::string(c.fault)))
        << run.err;
}

const DirectoryFaultCase directoryFaults[] = {
    {"EntryListCutShort",
     [] {
         tp::Bytes package =
             tp::buildV2({tp::stored("/a", ""), tp::stored("/b", "")});
         tp::poke32(package, 44, 5);
         return package;
     },
     "the entry list is cut short (the header announces 5 entries, the "
     "package ends after 2)"},
    {"EntryListCutInsideARecord",
     [] {
         tp::Bytes package = tp::buildV2({tp::stored("/a", "")});
         tp::poke32(package, 44, 2);
         package.push_back(0);  // half of the second record's flags
         return package;
     },
     "the entry list is cut short (the header announces 2 entries, the "
     "package ends after 1)"},
    {"HeaderCutShort",
     [] {
         tp::Bytes package = tp::buildV2({});
         package.resize(30);
         return package;
     },
     "the header is cut short"},
    {"DataStartInsideTheHeader",
     [] {
         tp::Bytes package = tp::buildV2({tp::stored("/a", "a")});
         tp::poke32(package, 12, 20);
         return package;
     },
     "the data would start inside the header"},
    {"BadMagic",
     [] {
         tp::Bytes package = tp::buildV2({tp::stored("/a", "a")});
         package[0] = 'X';
         return package;
     },
     "bad magic"},
};

INSTANTIATE_TEST_SUITE_P(Faults, DirectoryFaultTest,
                         ::testing::ValuesIn(directoryFaults),
                         [](const auto& info) { return info.param.label; });

// --- partial outputs of killed builds ------------------------------------

// A killed build leaves OUT.partial-PID-N; the next build to OUT removes
// those of processes that have ended and keeps everything else.
TEST(StalePartialTest, NextBuildRemovesThoseOfEndedProcesses) {
    ScratchDir scratch;
    scratch.write("payload/a.txt", "a");
    const std::string alive = std::to_string(ownProcessId());
    const std::string ended = "999999999";
    const std::vector<std::string> kept = {
        "out.daf.partial-" + alive + "-3",    // a build that still runs
        "other.daf.partial-" + ended + "-0",  // another output's
        "out.daf.partial-x-0",                // not of that form
        "out.daf.partial-" + ended,           // not of that form
    };
    for (const std::string& name : kept) scratch.write(name, "kept");
    scratch.write("out.daf.partial-" + ended + "-0", "stale");
    scratch.write("out.daf.partial-" + ended + "-17", "stale");

    ToolRun run =
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("out.daf")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> want = kept;
    want.push_back("out.daf");
    want.push_back("payload");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(namesIn(scratch.path()), want);
}

// --- names in messages ---------------------------------------------------

#ifndef _WIN32
// A fault about a path with terminal control bytes shows them as \xHH.
TEST(QuotedNamesTest, ControlBytesNeverReachTheTerminal) {
    ScratchDir scratch;
    const std::string hostile = "file\x1b]0;owned\x07";
    scratch.write(hostile, "a file where the target would be");
    scratch.write("p.daf", tp::buildV2({tp::stored("/a", "a")}));
    scratch.write("t/a", "a file");
    scratch.write("q.daf", tp::buildV2({tp::stored("/a/b", "b")}));

    ToolRun run = runTool(
        {"extract", scratch.at("p.daf"), "-C", scratch.at(hostile + "/sub")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, "file\\x1b]0;owned\\x07/sub")) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);

    ToolRun blocked =
        runTool({"extract", scratch.at("q.daf"), "-C", scratch.at("t")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(contains(blocked.err, "\"/a\" is a file, not a directory"))
        << blocked.err;
}
#endif

#ifndef _WIN32
// -o naming a FIFO or a character device writes through it, never puts a
// regular file in its place; a disk is refused.
TEST(DeviceOutputTest, WrittenThroughAndNeverReplaced) {
    ScratchDir scratch;
    scratch.write("payload/a.txt", "the payload");
    const std::string fifo = scratch.at("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader waits on the FIFO, as a pipeline would.
    std::string received;
    std::thread reader([&] { received = readBytes(fifo); });
    ToolRun piped = runTool({"pack", scratch.at("payload"), "-o", fifo});
    reader.join();
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    ToolRun filed =
        runTool({"pack", scratch.at("payload"), "-o", scratch.at("p.daf")});
    ASSERT_EQ(filed.exitCode, 0) << filed.err;
    EXPECT_TRUE(received == readBytes(scratch.at("p.daf")));
    EXPECT_TRUE(fs::is_fifo(fifo));

    const struct {
        const char* device;
        int exitCode;
        const char* fault;  // null: no message
    } devices[] = {
        {"/dev/null", 0, nullptr},
        {"/dev/full", 1, "/dev/full: cannot write: No space left on device"},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.device);
        if (!fs::is_character_file(d.device)) continue;
        ToolRun run =
            runTool({"-q", "pack", scratch.at("payload"), "-o", d.device});
        EXPECT_EQ(run.exitCode, d.exitCode) << run.err;
        EXPECT_TRUE(d.fault ? contains(run.err, d.fault) : run.err.empty())
            << run.err;
        EXPECT_TRUE(fs::is_character_file(d.device));
    }
}

// A named input that is a FIFO nobody writes to is refused at once, for
// every kind of input; "-" is the way to give a stream.
TEST(FifoInputTest, RefusedWithoutWaitingForAWriter) {
    ScratchDir scratch;
    scratch.write("payload/a.txt", "the payload");
    scratch.write("p.daf", tp::buildV2({tp::stored("/a", "a")}));
    const std::string fifo = scratch.at("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"verify", fifo},
        {"list", fifo},
        {"cat", fifo, "/a"},
        {"xml", fifo},
        {"lint", fifo},
        {"build", "--stub", fifo, "--package", scratch.at("p.daf"), "-o",
         scratch.at("s.exe")},
        {"pack", scratch.at("payload"), "--manifest", fifo, "-o",
         scratch.at("q.daf")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        ToolRun run = runTool(command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, "not a regular file")) << run.err;
    }
    EXPECT_FALSE(fs::exists(scratch.at("s.exe")));
}

// cat writes text to a terminal, but a binary entry only where it was sent
// on purpose: a redirection or -o.
TEST(CatTerminalTest, BinaryEntriesOnlyWhenRedirected) {
    ScratchDir scratch;
    const std::string binary = std::string("MZ\x90\0\x1b[2J", 7);
    scratch.write("p.daf", tp::buildV2({tp::stored("/a.txt", "plain text\r\n"),
                                        tp::stored("/b.exe", binary)}));
    const std::string package = scratch.at("p.daf");

    ToolRun text = runToolWithTerminalOutput({"cat", package, "/a.txt"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "plain text")) << text.out;

    ToolRun refused = runToolWithTerminalOutput({"cat", package, "/b.exe"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err,
                         "is binary and standard output is a "
                         "terminal"))
        << refused.err;
    EXPECT_EQ(refused.out.find('\x1b'), std::string::npos);

    ToolRun redirected = runTool({"cat", package, "/b.exe"});
    EXPECT_EQ(redirected.exitCode, 0) << redirected.err;
    EXPECT_TRUE(redirected.out == binary);
    ToolRun written = runToolWithTerminalOutput(
        {"cat", package, "/b.exe", "-o", scratch.at("b.exe")});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(readBytes(scratch.at("b.exe")) == binary);
}
#endif

// --- reading the payload -------------------------------------------------

// What the packer reads is what it opened: a file swapped for a link (or a
// pipe) after the scan is refused, not followed.
TEST(ReadBelowTest, OnlyRegularFilesAndNoLinkOnTheWay) {
    ScratchDir scratch;
    scratch.write("root/dir/file.txt", "inside");
    scratch.write("secret.txt", "outside");
    const fs::path root = scratch.path() / "root";
    struct Case {
        const char* relative;
        const char* fault;  // null: opens, and reads "side" from offset 2
    };
    std::vector<Case> cases = {
        {"dir/file.txt", nullptr},
        {"dir/missing.txt", "cannot open"},
        {"gone/file.txt", "no such file"},
        {"dir", "not a regular file"},
    };
    if (makeLink(scratch.path() / "secret.txt", root / "dir/link.txt", false))
        cases.push_back({"dir/link.txt", "symbolic link"});
    if (makeLink(root / "dir", root / "hop", true))
        cases.push_back({"hop/file.txt", "meets a symbolic link at \"/hop\""});
#ifndef _WIN32
    ASSERT_EQ(mkfifo((root / "dir/pipe").c_str(), 0600), 0);
    cases.push_back({"dir/pipe", "not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        ConfinedFile file;
        std::string why;
        bool opened = file.open(root, c.relative, &why);
        if (c.fault != nullptr) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(contains(why, c.fault)) << why;
            continue;
        }
        ASSERT_TRUE(opened) << why;
        char bytes[16] = {};
        size_t got = 0;
        ASSERT_TRUE(file.readAt(2, reinterpret_cast<uint8_t*>(bytes),
                                sizeof bytes, &got, &why))
            << why;
        EXPECT_EQ(std::string(bytes, got), "side");
    }
}

// A write replaces the file whole and leaves no temporary name behind.
TEST(TreeWriterTest, ReplacesWholeAndLeavesNoTemporaryFile) {
    ScratchDir scratch;
    scratch.write("t/d/old.txt", "an older and longer text");
    TreeWriter writer(scratch.path() / "t");
    std::string why;
    const std::string text = "new";
    ASSERT_TRUE(writer.write("/d/old.txt",
                             reinterpret_cast<const uint8_t*>(text.data()),
                             text.size(), &why))
        << why;
    ASSERT_TRUE(writer.write("/d/e/fresh.txt", nullptr, 0, &why)) << why;
    EXPECT_EQ(treeContents(scratch.path() / "t"),
              (Tree{{"/d/e/fresh.txt", ""}, {"/d/old.txt", "new"}}));
    EXPECT_FALSE(writer.write("/d", nullptr, 0, &why));
    EXPECT_TRUE(contains(why, "\"/d\" is a directory")) << why;
}

}  // namespace
