#pragma once

// What the installation tests share: redirected registry roots and a
// scratch folder (tests/unit/settings/WineScratch.h), message boxes
// answered by a recorder, the system directory and shell folders moved into
// the scratch folder, and packages built in memory.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/DebugTrace.h"
#include "core/MessageBoxes.h"
#include "install/InstallFolders.h"
#include "install/InstallServices.h"
#include "lang/PackageLanguageCatalog.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"
#include "tests/unit/settings/WineScratch.h"

struct RecordedBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// Every box is recorded and answered: first from `answers`, then with
// `defaultAnswer`.
class BoxRecorder : public MessageBoxes {
public:
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override;

    std::vector<RecordedBox> boxes;
    std::deque<int> answers;
    int defaultAnswer = IDOK;
    // When set: `reached` is signalled as a box comes up, which then waits
    // for `release` (a box on a worker thread that a person has not
    // answered yet).
    HANDLE reached = nullptr;
    HANDLE release = nullptr;
};

// Every trace line, whole.
class TraceLines : public Trace {
public:
    void write(const char* line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// The system directory and the three shell folders below `root`; a folder
// left empty is one the shell cannot find.
class ScratchFolders : public InstallFolders {
public:
    explicit ScratchFolders(const std::string& root);
    bool systemDirectory(std::string* path) override;
    bool shellFolder(int csidl, HWND owner, std::string* path) override;
    // Below `system` under a name of its own (see InstallFolders).
    bool sharedSystemLibraryPath(std::string* path) override;

    std::string system, startMenu, desktop, appData;
    std::vector<int> lookedUp;  // every csidl asked for
    // Called at each shell folder look-up, before it is answered: another
    // program acting while a stage runs.
    std::function<void(int csidl)> onLookUp;
};

// A DAF package built in memory and opened.
class MemoryPackage {
public:
    void add(const std::string& name, const std::string& bytes);
    void addNumbered(uint32_t number, const std::string& bytes);
    // A compressed entry whose stream does not inflate (the package's own
    // checksum still holds).
    void addDamaged(const std::string& name);
    // The sample payload's file below sample/ (its name without the "/").
    void addSample(const std::string& name);
    // Every file of sample/res, sample/files and sample/date, as the pack
    // tool lays out a payload folder.
    void addWholeSample();
    bool open();
    PackageArchive& archive() { return *archive_; }

private:
    PackageWriter writer_{"test"};
    std::vector<uint8_t> bytes_;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> archive_;
};

// The English catalogue of the sample, from a package of its own.
class EnglishCatalog {
public:
    EnglishCatalog();
    const LanguageCatalog* get() const { return catalog_.get(); }

private:
    MemoryPackage package_;
    BoxRecorder discoveryBoxes_;  // the sample's catalogue shows none
    std::unique_ptr<PackageLanguageCatalog> catalog_;
};

std::string sourceDirectory();
std::string binaryDirectory();
std::string readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::string& bytes);
bool isDirectory(const std::string& path);
// Every file below `directory`, as relative paths with "\".
std::vector<std::string> filesBelow(const std::string& directory);

// A test with redirected roots, a scratch folder, recorded boxes and
// scratch system and shell folders.
class InstallTest : public WineSettingsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& relative) const {
        return scratch().file(relative);
    }
    BoxRecorder& boxes() { return *boxes_; }
    ScratchFolders& folders() { return *folders_; }
    TraceLines& traces() { return traces_; }
    // The recorded boxes, the scratch folders and the recorded trace; no
    // log.
    InstallServices services();

private:
    TraceLines traces_;
    std::unique_ptr<BoxRecorder> boxes_;
    std::unique_ptr<ScratchFolders> folders_;
    bool ready_ = false;  // the scratch folder exists
};
