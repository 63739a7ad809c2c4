#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/MessageBoxes.h"
#include "core/MessageBoxes.h"
#include "install/InstallFolders.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"
#include "core/Shell.h"
#include "core/SystemRestart.h"

// The bytes of a file of the sample payload (sample/<relative>), or empty.
std::string sampleFile(const std::string& relative);

std::string readWholeFile(const std::string& path);
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// A package built in memory and opened as the setup opens its own.
class TestPackage {
public:
    TestPackage() : writer_("lyrenta test") {}
    virtual ~TestPackage() = default;
    TestPackage(const TestPackage&) = delete;
    TestPackage& operator=(const TestPackage&) = delete;

    void add(const std::string& name, const std::string& bytes);
    // The sample payload's file for an entry: "/files/system/english.lng"
    // reads sample/files/system/english.lng.
    void addSample(const std::string& name);
    // The languages, licences, help, logo and build date of the sample, and
    // install options with the given Defaults attributes.
    void addWizardEntries(const std::string& defaultsAttributes,
                          bool withDate = true);

    // Lays the package out and opens it; false when it does not open.
    bool open();
    PackageArchive* archive() const { return archive_.get(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    PackageWriter writer_;
    std::vector<uint8_t> bytes_;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> archive_;
};

// A whole setup: the program image, the package and its trailer.
std::vector<uint8_t> setupImage(const std::vector<uint8_t>& stub,
                                const TestPackage& package);

// The build date the test packages carry, as stored and as shown.
constexpr char TestBuildDate[] = "Monday\r\n06.05.2024 14:30\n";
constexpr char TestBuildDateShown[] = "Monday  06.05.2024 14:30 ";

// Message boxes of the catalogue's discovery, recorded.
class RecordingBoxSink : public MessageBoxes {
public:
    int show(HWND, const char* text, const char* caption, UINT) override {
        boxes.push_back(std::string(caption) + ": " + text);
        return IDOK;
    }
    std::vector<std::string> boxes;
};

// The desktop as the tests see it: every box, shell request and browser
// start is recorded, and boxes are answered with `nextAnswer`.
class FakeShell : public Shell {
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };
    struct Request {
        std::string verb;
        std::string file;
        std::string parameters;
        int show;
    };

    // Records the box, answers `nextAnswer`.
    int messageBox(HWND owner, const char* text, const char* caption,
                   UINT type);
    // The boxes to hand to the wizard and its worker: they land here.
    MessageBoxes& messageBoxes() { return boxes_; }
    bool execute(HWND owner, const char* verb, const char* file,
                 const char* parameters, const char* directory,
                 int show) override;
    bool executeEx(SHELLEXECUTEINFOA* info) override;
    bool programFilesFolder(char* path) override;
    bool browseForFolder(HWND owner, const char* title, char* path) override;

    int nextAnswer = IDNO;
    // When set, a box is recorded and then answered only once this event
    // is signalled (at most 10 s): the install worker stays inside its
    // error box meanwhile.
    HANDLE holdBoxes = nullptr;
    // Whether executeEx hands back a process handle.
    bool startsProcess = true;
    // Empty: the shell knows no Program Files folder.
    std::string programFiles = "C:\\Program Files";
    // The folder the user picks in the folder browser; empty: the user
    // cancels it.
    std::string browsedFolder;

    struct Browse {
        HWND owner;
        std::string title;
    };
    std::vector<Browse> browsed;

    // Every box, the wizard's and the install worker's (which come from
    // its own thread through the message-box seam).
    std::vector<Box> boxes;
    std::vector<Request> executed;
    std::vector<Request> started;
    size_t boxCount() const;

private:
    class Boxes : public MessageBoxes {
    public:
        explicit Boxes(FakeShell& shell) : shell_(shell) {}
        int show(HWND owner, const char* text, const char* caption,
                 UINT type) override {
            return shell_.messageBox(owner, text, caption, type);
        }

    private:
        FakeShell& shell_;
    };

    mutable std::mutex boxesLock_;
    Boxes boxes_{*this};
};

// A restart that is only counted and refused.
class RefusedRestart : public SystemRestart {
public:
    bool restart() override {
        ++requests;
        return false;
    }
    int requests = 0;
};

// The folders outside the destination that an installation writes into,
// all below one scratch folder: system, startmenu, desktop, appdata.
class ScratchInstallFolders : public InstallFolders {
public:
    explicit ScratchInstallFolders(const std::string& root);
    bool systemDirectory(std::string* path) override;
    bool shellFolder(int csidl, HWND owner, std::string* path) override;
    // `temporary` with a trailing backslash, or the system's when empty.
    std::string temporaryFolder() override;
    std::string folder(const char* name) const { return root_ + "\\" + name; }

    std::string temporary;

private:
    std::string root_;
};

// Redirects one predefined registry root to a fresh key of its own for the
// holder's life; the key is deleted afterwards.
class RedirectedRoot {
public:
    RedirectedRoot(HKEY root, const char* name);
    ~RedirectedRoot();
    RedirectedRoot(const RedirectedRoot&) = delete;
    RedirectedRoot& operator=(const RedirectedRoot&) = delete;
    bool ok() const { return key_ != nullptr; }

private:
    HKEY root_;
    std::string path_;
    HKEY key_ = nullptr;
};

// Writes a REG_SZ value (with its NUL) below `root`, creating the key.
bool writeRegistryString(HKEY root, const char* key, const char* name,
                         const char* value);

// A directory of its own below the temporary directory, removed again.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* name);
    ~ScratchDirectory();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
