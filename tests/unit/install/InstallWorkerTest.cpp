// The worker driven by a test window in place of the progress page: the
// sample package installed into a scratch folder, the stages seen through
// the status line in their order, the failure box and its report, and one
// worker at a time.

#include "install/InstallWorker.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Handles.h"
#include "install/InstallLog.h"
#include "install/InstallRecordFile.h"
#include "settings/InstallOptions.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/unit/install/InstallTestKit.h"
#include "ui/WizardMessages.h"

namespace {

constexpr int StatusLineId = 1014;

// What the stand-in page notes when the worker tells it that extraction
// has ended, among the status texts.
constexpr char ProgressShown[] = "(the files' progress shown)";

// Stands in for the progress page: a window with the status line 1014,
// whose every text is recorded in order, with the end of extraction.
class StandInPage {
public:
    StandInPage() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = pageProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Lyrenta Test Progress Page";
        RegisterClassA(&windowClass);
        window = CreateWindowA(windowClass.lpszClassName, "page", WS_POPUP, 0,
                               0, 100, 100, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
        SetPropA(window, "recorder", this);
        HWND status = CreateWindowA(
            "STATIC", "Doing Stuff...", WS_CHILD, 0, 0, 90, 10, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusLineId)),
            windowClass.hInstance, nullptr);
        SetPropA(status, "recorder", this);
        original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(statusProc)));
    }
    ~StandInPage() { DestroyWindow(window); }

    // The WM_INSTALL_DONE results posted so far.
    std::vector<LPARAM> reports() {
        MSG message;
        while (PeekMessageA(&message, window, WM_INSTALL_DONE, WM_INSTALL_DONE,
                            PM_REMOVE))
            reports_.push_back(message.lParam);
        return reports_;
    }

    HWND window = nullptr;
    std::vector<std::string> statusTexts;
    // Called when the worker says the extraction has ended.
    std::function<void()> onExtracted;

private:
    static LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
        auto* self = static_cast<StandInPage*>(GetPropA(window, "recorder"));
        if (message == WM_INSTALL_PROGRESS && self != nullptr) {
            self->statusTexts.push_back(ProgressShown);
            if (self->onExtracted) self->onExtracted();
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static LRESULT CALLBACK statusProc(HWND control, UINT message,
                                       WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<StandInPage*>(GetPropA(control, "recorder"));
        if (message == WM_SETTEXT)
            self->statusTexts.push_back(reinterpret_cast<const char*>(lParam));
        return CallWindowProcA(self->original_, control, message, wParam,
                               lParam);
    }

    WNDPROC original_ = nullptr;
    std::vector<LPARAM> reports_;
};

std::vector<std::string> progressTargets;
void recordTarget(const char* target, int percent, int, int) {
    if (percent == 100) progressTargets.push_back(target);
}

// The player's window: it notes what the status line said when the
// request came, and quits.
StandInPage* playerObserved;
std::string statusAtRequest;
std::atomic<int> playerRequests;

LRESULT CALLBACK playerProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    if (message == WM_PLAYER_QUIT) {
        ++playerRequests;
        statusAtRequest = playerObserved->statusTexts.back();
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

class InstallWorkerTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        progressTargets.clear();
        std::memset(&choices, 0, sizeof choices);
        installDir = path("Program Files\\Lyrenta");
        std::strcpy(choices.installDir, installDir.c_str());
        choices.fileTypeMask = 0x4F;
        choices.shortcutMask = 0x3;
        setConnectionDefaults(choices.connection);
        choices.connection.ConnectionType = 1;
    }

    InstallEnvironment environment() {
        InstallEnvironment environment;
        environment.progressPage = page.window;
        environment.choices = &choices;
        environment.options = options.get();
        environment.catalog = catalog.get();
        environment.package = &package.archive();
        environment.languageChoice = "english";
        environment.progress = recordTarget;
        environment.services = services();
        return environment;
    }

    void openSample() {
        package.addWholeSample();
        ASSERT_TRUE(package.open());
        options.reset(new InstallOptions(package.archive()));
    }

    StandInPage page;
    EnglishCatalog catalog;
    MemoryPackage package;
    std::unique_ptr<InstallOptions> options;
    InstallChoices choices;
    std::string installDir;
};

constexpr char Preferences[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

TEST_F(InstallWorkerTest, InstallsTheSamplePackageStageByStage) {
    openSample();
    ASSERT_TRUE(CreateDirectoryA(path("Program Files").c_str(), nullptr));
    // Left by an older version.
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, (installDir + "\\system").c_str(),
                                   nullptr));
    ASSERT_TRUE(writeFileBytes(installDir + "\\system\\mpg.lyp", "old"));

    EXPECT_EQ(0, InstallWorker(environment()).run());

    // The status line, stage by stage, and the files' last progress shown
    // before the next stage's text. The carried options ask for the audio
    // runtime: its stage shows although the sample carries no installer.
    std::vector<std::string> expected = {"Shutting down Lyrenta...",
                                         "Shutting down Lyrenta QuickStart...",
                                         "Preparing to install...",
                                         ProgressShown,
                                         "Installing Windows Media Audio...",
                                         "Registering File Types....",
                                         "Creating Icons...",
                                         "Configuring registry...."};
    EXPECT_EQ(expected, page.statusTexts);
    EXPECT_EQ(std::vector<LPARAM>{0}, page.reports());

    // Every payload file, below the destination.
    const std::string sample = sourceDirectory() + "\\sample\\files";
    std::vector<std::string> payload = filesBelow(sample);
    ASSERT_FALSE(payload.empty());
    for (const std::string& file : payload)
        EXPECT_EQ(readFileBytes(sample + "\\" + file),
                  readFileBytes(installDir + "\\" + file))
            << file;
    EXPECT_EQ(payload.size(), progressTargets.size());
    EXPECT_EQ(
        readFileBytes(sourceDirectory() + "\\sample\\res\\license_english"),
        readFileBytes(installDir + "\\license.txt"));
    EXPECT_FALSE(fileExists(installDir + "\\system\\mpg.lyp"));
    EXPECT_TRUE(isDirectory(installDir + "\\skins"));
    EXPECT_TRUE(isDirectory(installDir + "\\vis"));

    // Later stages left their marks.
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, ".lgf"));
    EXPECT_TRUE(
        fileExists(folders().startMenu + "\\Programs\\Lyrenta\\Lyrenta.lnk"));
    EXPECT_TRUE(fileExists(folders().desktop + "\\Nuvex Music.url"));
    EXPECT_EQ(
        withNul(installDir),
        readStoredValue(HKEY_CURRENT_USER, Preferences, "LyrentaPath").bytes);
    EXPECT_EQ(
        withNul("original"),
        readStoredValue(HKEY_CURRENT_USER, Preferences, "distrover").bytes);
    // The connection settings come last.
    EXPECT_EQ(
        std::string("\x01\0\0\0", 4),
        readStoredValue(HKEY_CURRENT_USER, "Software\\Kestrelworks\\Lyrenta",
                        "ConnectionType")
            .bytes);
    EXPECT_TRUE(boxes().boxes.empty());
}

// Each way extraction can fail gets its own box; a short write (a full
// disk, which cannot be made here) is told as such, never as a locked file.
TEST(ExtractionFailureBoxTest, EachResultHasItsOwnText) {
    EnglishCatalog catalog;
    const char* path = "C:\\Lyrenta\\skins\\base.lgf";
    struct Case {
        int result;
        const char* text;  // null: no box
        const char* caption;
    };
    const Case cases[] = {
        {ExtractCreateFailed,
         "The file C:\\Lyrenta\\skins\\base.lgf cannot be created.\rAnother "
         "program may be using it: close that program and click Retry.",
         "Error creating file"},
        {ExtractWriteFailed,
         "The file C:\\Lyrenta\\skins\\base.lgf could not be written "
         "completely.\rThe disk may be full: free some space and click Retry.",
         "Error writing file"},
        {ExtractEntryDamaged,
         "The setup's copy of C:\\Lyrenta\\skins\\base.lgf is damaged and "
         "cannot be installed.\rPlease download the installer again.",
         "Error writing file"},
        {ExtractDone, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ExtractionFailureBox box;
        ASSERT_EQ(c.text != nullptr,
                  extractionFailureBox(c.result, path, catalog.get(), &box));
        if (c.text == nullptr) continue;
        EXPECT_EQ(c.text, box.text);
        EXPECT_EQ(c.caption, box.caption);
    }
}

TEST_F(InstallWorkerTest, FailedExtractionShowsItsBoxAndStopsTheRun) {
    package.add("/files/Lyrenta.exe", "player");
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
    const std::string held = installDir + "\\readme.htm";
    ASSERT_TRUE(writeFileBytes(held, "old"));
    {
        KernelHandle other(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(-1, InstallWorker(environment()).run());
    }
    ASSERT_EQ(1u, boxes().boxes.size());
    const RecordedBox& box = boxes().boxes[0];
    EXPECT_EQ(page.window, box.owner);
    EXPECT_EQ("The file " + held +
                  " cannot be created.\rAnother program may be using it: "
                  "close that program and click Retry.",
              box.text);
    EXPECT_EQ("Error creating file", box.caption);
    EXPECT_EQ(UINT(MB_ICONERROR), box.type & MB_ICONMASK);
    EXPECT_EQ(std::vector<LPARAM>{1}, page.reports());
    // No later stage ran.
    EXPECT_EQ(
        (std::vector<std::string>{"Shutting down Lyrenta...",
                                  "Shutting down Lyrenta QuickStart...",
                                  "Preparing to install...", ProgressShown}),
        page.statusTexts);
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.File"));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Preferences));
    EXPECT_FALSE(isDirectory(installDir + "\\skins"));

    // Retry once the other program let go: everything from the start.
    page.statusTexts.clear();
    EXPECT_EQ(0, InstallWorker(environment()).run());
    EXPECT_EQ("Shutting down Lyrenta...", page.statusTexts.front());
    EXPECT_EQ("readme", readFileBytes(held));
    EXPECT_EQ((std::vector<LPARAM>{1, 0}), page.reports());
    EXPECT_EQ(1u, boxes().boxes.size());
}

// The wizard's installation with "/LOG=": every line stamped, what it
// wrote, the values it replaced, and the proxy password only as a write
// that happened, in no form (neither typed, nor scrambled, nor the old one).
TEST_F(InstallWorkerTest, LogNamesTheWritesAndTheReplacedValuesButNoPassword) {
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, Preferences, "LyrentaPath",
                               REG_SZ, withNul("C:\\Older")));
    ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, Preferences,
                               "WebProxyPassword", REG_SZ, "older-secret"));
    choices.connection.UseWebProxy = 1;
    choices.connection.UseWebProxyAuth = 1;
    std::strcpy(choices.connection.WebProxyURL, "proxy.example");
    std::strcpy(choices.connection.WebProxyUserName, "operator");
    std::strcpy(choices.connection.WebProxyPassword, "Pw-now-9");

    const std::string logPath = path("setup.log");
    InstallLog log;
    ASSERT_TRUE(log.open(logPath.c_str()));
    InstallEnvironment withLog = environment();
    withLog.services.log = &log;
    const int result = InstallWorker(withLog).run();
    ASSERT_EQ(0, result);

    std::vector<std::string> entries;
    const std::string text = readFileBytes(logPath);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "a line without its CRLF";
        // "2026-12-22 08:23:30.163 " before each.
        ASSERT_GT(end - start, 24u);
        EXPECT_EQ(' ', text[start + 23]);
        entries.push_back(text.substr(start + 24, end - start - 24));
        start = end + 2;
    }
    auto logged = [&](const std::string& entry) {
        for (const std::string& line : entries)
            if (line == entry) return true;
        return false;
    };
    const std::string prefs =
        std::string("registry value written: HKCU\\") + Preferences + " ";
    EXPECT_TRUE(logged("file written: " + installDir + "\\readme.htm")) << text;
    EXPECT_TRUE(logged(prefs + "\"LyrentaPath\" = \"" + installDir +
                       "\", was \"C:\\Older\""))
        << text;
    EXPECT_TRUE(logged(prefs + "\"WebProxyUserName\" = \"operator\", new"));
    EXPECT_TRUE(logged(prefs + "\"WebProxyPassword\" (its data not shown)"));
    EXPECT_EQ(std::string::npos, text.find("Pw-now-9"));
    EXPECT_EQ(std::string::npos, text.find("older-secret"));
    // Nor in the scrambled form the registry holds.
    const StoredValue stored =
        readStoredValue(HKEY_CURRENT_USER, Preferences, "WebProxyPassword");
    ASSERT_FALSE(stored.bytes.empty());
    EXPECT_NE("Pw-now-9", stored.bytes);
    EXPECT_EQ(std::string::npos, text.find(stored.bytes));

    // Nor does the install record carry it in any form: only that the
    // value was written over one that was there.
    std::string record;
    ASSERT_TRUE(readWholeFile(installRecordPath(installDir), &record));
    for (const std::string& secret :
         {std::string("Pw-now-9"), std::string("older-secret"), stored.bytes}) {
        EXPECT_EQ(std::string::npos, record.find(secret)) << secret;
        EXPECT_EQ(std::string::npos, record.find(escapeRecordField(secret)))
            << secret;
    }
    EXPECT_NE(std::string::npos, record.find(std::string("secret HKCU ") +
                                             escapeRecordField(Preferences) +
                                             " WebProxyPassword 1\n"))
        << record;
}

// An entry that cannot be inflated, in a package whose checksum holds: a
// failed installation naming the file (box, report 1), not a success with
// the file missing.
TEST_F(InstallWorkerTest, ADamagedEntryFailsTheInstallationNamingTheFile) {
    package.add("/files/readme.htm", "readme");
    package.addDamaged("/files/Lyrenta.exe");
    ASSERT_TRUE(package.open());

    EXPECT_EQ(ExtractEntryDamaged, InstallWorker(environment()).run());
    ASSERT_EQ(1u, boxes().boxes.size());
    EXPECT_NE(std::string::npos,
              boxes().boxes[0].text.find(installDir + "\\Lyrenta.exe"))
        << boxes().boxes[0].text;
    EXPECT_EQ(std::vector<LPARAM>{1}, page.reports());
    EXPECT_FALSE(fileExists(installDir + "\\Lyrenta.exe"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.File"));
}

// A run that fails (the unattended mode) or is stopped undoes what it did,
// newest first: over an earlier installation, the machine is as before,
// byte for byte, and the log names what was undone.
TEST_F(InstallWorkerTest, AFailedOrStoppedRunLeavesTheMachineAsBefore) {
    package.add("/files/readme.htm", "new readme");
    package.add("/files/system/english.lng", "catalogue");
    package.add("/files/Lyrenta.exe", "player");
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
    ASSERT_TRUE(writeFileBytes(installDir + "\\readme.htm", "old readme"));
    ASSERT_TRUE(setStoredValue(HKEY_CURRENT_USER, Preferences, "LyrentaPath",
                               REG_SZ, withNul("C:\\Older")));
    const std::string record = "lyrenta-install-record 1\nbegin " +
                               escapeRecordField(installDir) + "\n";
    ASSERT_TRUE(writeFileBytes(installRecordPath(installDir), record));
    const std::vector<std::string> filesBefore = filesBelow(installDir);

    struct Case {
        const char* name;
        bool damaged;  // else stopped once the shortcuts are made
    } cases[] = {{"failed", true}, {"stopped", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPackage run;
        run.add("/files/readme.htm", "new readme");
        run.add("/files/system/english.lng", "catalogue");
        if (c.damaged)
            run.addDamaged("/files/Lyrenta.exe");
        else
            run.add("/files/Lyrenta.exe", "player");
        ASSERT_TRUE(run.open());
        SharedFlag stop;
        folders().onLookUp = [&](int) {
            if (!c.damaged) stop.set();
        };
        InstallEnvironment env = environment();
        env.package = &run.archive();
        env.rollBackOnFailure = true;
        env.stop = &stop;
        const std::string logPath = path(std::string(c.name) + ".log");
        InstallLog log;
        ASSERT_TRUE(log.open(logPath.c_str()));
        env.services.log = &log;
        const int result = InstallWorker(env).run();
        folders().onLookUp = nullptr;
        EXPECT_EQ(c.damaged ? ExtractEntryDamaged : ExtractCancelled, result);

        EXPECT_EQ(filesBefore, filesBelow(installDir));
        EXPECT_EQ("old readme", readFileBytes(installDir + "\\readme.htm"));
        EXPECT_EQ(record, readFileBytes(installRecordPath(installDir)));
        EXPECT_EQ(withNul("C:\\Older"),
                  readStoredValue(HKEY_CURRENT_USER, Preferences, "LyrentaPath")
                      .bytes);
        EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "Lyrenta.File"));
        EXPECT_TRUE(filesBelow(folders().startMenu).empty());
        EXPECT_TRUE(filesBelow(folders().desktop).empty());
        const std::string text = readFileBytes(logPath);
        EXPECT_NE(std::string::npos,
                  text.find("undone: file written: " + installDir +
                            "\\readme.htm (replaced)"))
            << text;
    }
}

// A failed run into a folder that did not exist takes back every level it
// made, the installation folder's parents included, with the folders made
// below it: nothing of the run is left on the disk.
TEST_F(InstallWorkerTest, AFailedRunIntoANewFolderLeavesNoFolderBehind) {
    const std::string top = path("Program Files");
    ASSERT_FALSE(isDirectory(top));
    MemoryPackage run;
    run.add("/files/help/de/01.htm", "Hilfe");
    run.add("/files/system/english.lng", "catalogue");
    run.addDamaged("/files/zz.exe");
    ASSERT_TRUE(run.open());
    InstallEnvironment env = environment();
    env.package = &run.archive();
    env.rollBackOnFailure = true;
    EXPECT_EQ(ExtractEntryDamaged, InstallWorker(env).run());
    EXPECT_FALSE(isDirectory(top));
}

// The plug-in an older version left in "system" goes through a handle
// checked below the destination: with "system" swapped for a link once the
// files are written (scripts/with-link-fixture makes the swap when asked:
// the install_swap_tests entry; the plain run skips this), a file of that
// name behind the link stays.
TEST_F(InstallWorkerTest,
       TheOldPlugInIsNeverRemovedThroughAFolderSwappedForALink) {
    const std::string root = environmentDirectory("LYRENTA_LINK_FIXTURE");
    if (root.empty()) GTEST_SKIP() << "run by install_swap_tests";
    const std::string outside = root + "\\outside\\odir\\mpg.lyp";
    ASSERT_TRUE(writeFileBytes(outside, "somebody else's plug-in"));
    std::strcpy(choices.installDir, (root + "\\inside").c_str());
    package.add("/files/system/english.lng", "catalogue");
    ASSERT_TRUE(package.open());
    page.onExtracted = [&] {
        writeFileBytes(root + "\\swap-request", "system");
        const DWORD start = GetTickCount();
        while (!fileExists(root + "\\swap-done") &&
               GetTickCount() - start < 10000)
            Sleep(10);
    };
    InstallWorker(environment()).run();
    page.onExtracted = nullptr;
    ASSERT_TRUE(fileExists(root + "\\swap-done"));
    EXPECT_EQ("somebody else's plug-in", readFileBytes(outside));
}

// With no shortcut chosen, no shell folder is looked up at all.
TEST_F(InstallWorkerTest, NoShortcutChosenLooksUpNoShellFolder) {
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    choices.shortcutMask = 0;
    EXPECT_EQ(0, InstallWorker(environment()).run());
    EXPECT_TRUE(folders().lookedUp.empty());
    EXPECT_TRUE(filesBelow(folders().desktop).empty());
}

// An earlier run was killed (or met a full disk) in the middle of a record
// line: the next run starts its items on a line of their own, so the
// record still reads, the cut line left out as an interrupted item.
TEST_F(InstallWorkerTest, ARecordCutMidLineIsAppendedOnANewLine) {
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
    const std::string cut = std::string("lyrenta-install-record 1\n") +
                            "begin " + escapeRecordField(installDir) +
                            "\nfile " + escapeRecordField(installDir) +
                            "\\old.txt 0 1";
    ASSERT_TRUE(writeFileBytes(installRecordPath(installDir), cut));

    EXPECT_EQ(0, InstallWorker(environment()).run());

    std::string record;
    ASSERT_TRUE(readWholeFile(installRecordPath(installDir), &record));
    std::vector<RecordItem> items;
    ASSERT_EQ(RecordRead, parseInstallRecord(record, &items, nullptr))
        << record;
    bool written = false;
    for (const RecordItem& item : items) {
        EXPECT_EQ(std::string::npos, item.path.find("old.txt"));
        written = written || (item.kind == RecordItem::File &&
                              item.path == installDir + "\\readme.htm");
    }
    EXPECT_TRUE(written) << record;
}

// A record whose write number `cutAt` (the header is the first) stops
// after `keep` bytes and fails, as on a full disk; the writes after it find
// room again. `keep` -1: all but the line end.
class FullDiskRecord : public InstallRecordFile {
public:
    FullDiskRecord(int cutAt, int keep) : cutAt_(cutAt), keep_(keep) {}

protected:
    bool writeBytes(const std::string& bytes, DWORD* done) override {
        if (++writes_ != cutAt_)
            return InstallRecordFile::writeBytes(bytes, done);
        const size_t kept = keep_ < 0 ? bytes.size() - 1 : size_t(keep_);
        InstallRecordFile::writeBytes(bytes.substr(0, kept), done);
        SetLastError(ERROR_DISK_FULL);
        return false;
    }

private:
    int cutAt_;
    int keep_;
    int writes_ = 0;
};

// A line of the run cut short by a full disk: the lines after it start on
// a line of their own behind the cut mark, so the record still reads, and
// only the cut item is missing from it (the run itself still knows it, for
// its rollback).
TEST_F(InstallWorkerTest, ALineCutShortDuringTheRunLeavesTheRestReadable) {
    const std::string dir = path("cut");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    const RecordItem folder = RecordItem::folder(dir + "\\skins");
    const RecordItem cut = RecordItem::file(dir + "\\skins\\base.lgf", false,
                                            4096, 132000000000000000ull);
    const RecordItem later = RecordItem::folder(dir + "\\help");
    const RecordItem last =
        RecordItem::key(RecordRoot::CurrentUser, "Software\\K");
    struct Case {
        const char* name;
        int keep;
    } cases[] = {
        {"nothing of it written", 0},
        {"cut inside the line", 7},
        {"all but its line end", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recordPath = installRecordPath(dir);
        DeleteFileA(recordPath.c_str());
        {
            FullDiskRecord record(4, c.keep);
            ASSERT_TRUE(record.open(recordPath));
            record.installationBegins(dir);
            EXPECT_TRUE(record.append(folder));
            EXPECT_FALSE(record.append(cut));
            EXPECT_TRUE(record.append(later));
            EXPECT_TRUE(record.append(last));
            EXPECT_EQ(5u, record.itemsThisRun().size());
        }
        std::string text;
        ASSERT_TRUE(readWholeFile(recordPath, &text));
        std::vector<RecordItem> items;
        ASSERT_EQ(RecordRead, parseInstallRecord(text, &items, nullptr))
            << text;
        std::vector<std::string> paths;
        for (const RecordItem& item : items) paths.push_back(item.path);
        EXPECT_EQ(
            (std::vector<std::string>{dir, folder.path, later.path, last.path}),
            paths)
            << text;
    }
}

TEST_F(InstallWorkerTest, CompanionInstallerRunsQuotedAndIsDeleted) {
    const std::string standIn = readFileBytes(
        binaryDirectory() + "\\testdata\\install\\install_test_companion.exe");
    ASSERT_FALSE(standIn.empty());
    package.add("/files/temp/wmaudioredist.exe", standIn);
    package.add("/files/temp/ITInstallApp.exe", standIn);
    ASSERT_TRUE(package.open());
    const std::string text =
        "<InstallOptions><Defaults wma=\"yes\" saf=\"YES\"/></InstallOptions>";
    options.reset(new InstallOptions(
        reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())));

    EXPECT_EQ(0, InstallWorker(environment()).run());

    // Both ran with their program path quoted (the destination has a
    // space), the audio runtime with "/q", and both are gone again.
    const std::string temp = installDir + "\\temp";
    EXPECT_EQ("\"" + temp + "\\wmaudioredist.exe\" /q",
              readFileBytes(temp + "\\wmaudioredist.exe.ran"));
    EXPECT_EQ("\"" + temp + "\\ITInstallApp.exe\"",
              readFileBytes(temp + "\\ITInstallApp.exe.ran"));
    EXPECT_FALSE(fileExists(temp + "\\wmaudioredist.exe"));
    EXPECT_FALSE(fileExists(temp + "\\ITInstallApp.exe"));
    EXPECT_TRUE(isDirectory(temp));
    // The DRM stage's key has no text in the catalogue: the key shows.
    std::vector<std::string> middle(page.statusTexts.begin() + 4,
                                    page.statusTexts.begin() + 7);
    EXPECT_EQ((std::vector<std::string>{"Installing Windows Media Audio...",
                                        "installer/screen7/installing_it",
                                        "Registering File Types...."}),
              middle);
}

TEST_F(InstallWorkerTest, RunningPlayerIsAskedToQuitBeforeAnythingIsWritten) {
    package.add("/files/Lyrenta.exe", "player");
    ASSERT_TRUE(package.open());
    playerObserved = &page;
    statusAtRequest.clear();
    playerRequests = 0;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread player([ready] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = playerProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Lyrenta Window Class";
        RegisterClassA(&windowClass);
        CreateWindowA("Lyrenta Window Class", "player", WS_POPUP, 0, 0, 10, 10,
                      nullptr, nullptr, windowClass.hInstance, nullptr);
        SetEvent(ready);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        UnregisterClassA("Lyrenta Window Class", windowClass.hInstance);
    });
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);

    DWORD start = GetTickCount();
    EXPECT_EQ(0, InstallWorker(environment()).run());
    DWORD elapsed = GetTickCount() - start;
    player.join();

    EXPECT_EQ(1, playerRequests.load());
    EXPECT_EQ("Shutting down Lyrenta...", statusAtRequest);
    // A closed player gets time to let go of its files.
    // (A little under 3 s: the tick count moves in steps of about 16 ms.)
    EXPECT_GE(elapsed, 2950u);
    EXPECT_EQ("player", readFileBytes(installDir + "\\Lyrenta.exe"));
}

// Answers the messages the worker sends to this thread (its status lines)
// until `event` is set; false after 20 s.
bool waitAnswering(HANDLE event) {
    DWORD result;
    while ((result = MsgWaitForMultipleObjects(1, &event, FALSE, 20000,
                                               QS_SENDMESSAGE)) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    return result == WAIT_OBJECT_0;
}

TEST_F(InstallWorkerTest, OneWorkerAtATime) {
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
    const std::string held = installDir + "\\readme.htm";
    ASSERT_TRUE(writeFileBytes(held, "old"));
    KernelHandle other(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    // The failure box stays up until the test answers it.
    KernelHandle reached(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    KernelHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    boxes().reached = reached.get();
    boxes().release = release.get();

    InstallWorkerThread worker;
    // Another wizard's installations are its own: they neither hold this
    // one back nor are held back by it.
    InstallWorkerThread another;
    ASSERT_TRUE(worker.start(environment()));
    ASSERT_TRUE(waitAnswering(reached.get()));
    EXPECT_TRUE(worker.running());
    EXPECT_FALSE(another.running());
    // A Retry while it runs starts nothing.
    EXPECT_FALSE(worker.start(environment()));

    SetEvent(release.get());
    worker.wait();
    // Ended, but its report is not handled yet: a Retry in between still
    // starts nothing.
    EXPECT_TRUE(worker.running());
    EXPECT_FALSE(worker.start(environment()));
    EXPECT_EQ(std::vector<LPARAM>{1}, page.reports());
    worker.reported();  // as the progress page does with the report
    EXPECT_FALSE(worker.running());
    EXPECT_EQ(1u, boxes().boxes.size());

    // Once it has ended, a Retry starts the next one.
    boxes().reached = nullptr;
    boxes().release = nullptr;
    other.reset();
    ASSERT_TRUE(worker.start(environment()));
    worker.wait();
    EXPECT_EQ((std::vector<LPARAM>{1, 0}), page.reports());
    worker.reported();
    EXPECT_FALSE(worker.running());
    EXPECT_EQ("readme", readFileBytes(held));
}

// Makes no thread while `threadsRefused` is set, as the system does when
// it is out of memory; else the system's own.
bool threadsRefused = false;
HANDLE refusingThreads(LPTHREAD_START_ROUTINE routine, void* parameter) {
    if (!threadsRefused) return startSystemThread(routine, parameter);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// A worker whose thread cannot start is no run: nothing counts as running
// (so the Retry the page then offers can start one), nothing is reported
// or written, and the next start, once threads can be made, installs.
TEST_F(InstallWorkerTest, AWorkerWhoseThreadCannotStartLeavesRoomForARetry) {
    package.add("/files/readme.htm", "readme");
    ASSERT_TRUE(package.open());
    InstallWorkerThread worker(refusingThreads);
    threadsRefused = true;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(worker.start(environment()));
        EXPECT_FALSE(worker.running());
    }
    worker.wait();  // no thread: returns at once
    EXPECT_TRUE(page.reports().empty());
    EXPECT_FALSE(worker.rollBackFailedRun());
    EXPECT_FALSE(fileExists(installDir + "\\readme.htm"));

    threadsRefused = false;
    ASSERT_TRUE(worker.start(environment()));
    worker.wait();
    worker.reported();
    EXPECT_EQ(std::vector<LPARAM>{0}, page.reports());
    EXPECT_EQ("readme", readFileBytes(installDir + "\\readme.htm"));
}

// A failed run is kept as it stopped. A Retry first undoes it: the new
// attempt then finds the earlier installation's files, and a Cancel after
// it (or the frame's rollback) brings back those, not the failed
// attempt's. A run that was asked to stop undoes itself.
TEST_F(InstallWorkerTest, RetryStartsFromTheMachineAsItWasBeforeTheFailure) {
    package.add("/files/Lyrenta.exe", "new player");
    package.add("/files/readme.htm", "new readme");
    ASSERT_TRUE(package.open());
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, installDir.c_str(), nullptr));
    const std::string player = installDir + "\\Lyrenta.exe";
    const std::string held = installDir + "\\readme.htm";
    ASSERT_TRUE(writeFileBytes(player, "old player"));
    ASSERT_TRUE(writeFileBytes(held, "old readme"));
    const std::vector<std::string> filesBefore = filesBelow(installDir);
    KernelHandle other(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));

    InstallWorkerThread worker;
    EXPECT_FALSE(worker.rollBackFailedRun()) << "nothing has failed yet";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(worker.start(environment()));
        worker.wait();
        worker.reported();
        // Failed at the held file: the run stays as it stopped.
        EXPECT_EQ(std::vector<LPARAM>(size_t(attempt), 1), page.reports());
        EXPECT_EQ("new player", readFileBytes(player));
    }
    EXPECT_TRUE(worker.rollBackFailedRun());
    EXPECT_FALSE(worker.rollBackFailedRun()) << "undone exactly once";
    other.reset();
    EXPECT_EQ("old player", readFileBytes(player));
    EXPECT_EQ("old readme", readFileBytes(held));
    EXPECT_EQ(filesBefore, filesBelow(installDir));

    // Asked to stop as the shortcuts are made, a run undoes itself: no
    // failed run is left to undo.
    folders().onLookUp = [&](int) { worker.requestStop(); };
    ASSERT_TRUE(worker.start(environment()));
    worker.wait();
    worker.reported();
    folders().onLookUp = nullptr;
    EXPECT_EQ(2, page.reports().back());
    EXPECT_FALSE(worker.rollBackFailedRun());
    EXPECT_EQ("old player", readFileBytes(player));
    EXPECT_EQ(filesBefore, filesBelow(installDir));

    // The stop was for that run: the next one installs.
    ASSERT_TRUE(worker.start(environment()));
    worker.wait();
    worker.reported();
    EXPECT_EQ(0, page.reports().back());
    EXPECT_EQ("new player", readFileBytes(player));
}

}  // namespace
