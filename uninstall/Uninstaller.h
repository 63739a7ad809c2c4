#pragma once

#include <string>

#include "setup/SingleInstance.h"
#include "uninstall/RemovalExecutor.h"
#include "uninstall/RemovalPlan.h"
#include "uninstall/UninstallCommandLine.h"

class InstallFolders;
class LanguageCatalog;
class MessageBoxes;

// Everything one removal reads; handed in, never found, so that a test runs
// it in its own folders with the registry roots redirected.
struct UninstallContext {
    // The folder this program was installed to, as the system names it now
    // (no trailing "\").
    std::string installDir;
    // The link folders and the system directory; installDir is filled in
    // from the record.
    RemovalScope scope;
    // The program's original file: it cannot go while it runs, so its
    // removal waits for finish().
    std::string originalProgram;
    UninstallOptions options;
    // The installed catalogue, or null: built-in English texts then.
    const LanguageCatalog* catalog = nullptr;
    // Where the question and the closing box are shown; never null.
    MessageBoxes* boxes = nullptr;
};

// One removal: reads and checks the record, asks once, closes the player,
// takes back what the record lists, newest first.
class Uninstaller {
public:
    explicit Uninstaller(const UninstallContext& context);

    // Everything but the program's own file, the record and the folders
    // that hold them. Returns the exit code (ExitRemoved, ExitCancelled,
    // ExitFailed); the log is written before it returns.
    int run();
    // run() while this object holds the single-instance guard of the
    // setup (setup/SingleInstance.h), until it ends: finish() too runs
    // under it. Refused (ExitFailed, nothing removed) while a setup or
    // another uninstaller holds it.
    int runAlone();
    // The rest, once the original program has exited: its own file, the
    // record, the folders now empty, the installation folder when empty;
    // then the closing box (unless silent). Only after run() removed.
    void finish();

    const RemovalReport& report() const { return report_; }

private:
    const char* text(const char* key) const;
    // Whether the log asked for is the installation folder or lies in it.
    bool logLiesInInstallation() const;
    int refuse(const char* key, const std::string& argument,
               const std::string& why);
    void writeLog(const std::string& outcome) const;

    UninstallContext context_;
    InstallationGuard guard_;
    std::string recordPath_;
    RemovalReport report_;
    bool removed_ = false;
};

// The link folders and the shared library of `folders` (the shell and the
// system directory as the installation saw them), for the installation
// folder.
RemovalScope systemRemovalScope(const std::string& installDir,
                                InstallFolders& folders);
// A path as the system names it in full (no short names), no trailing "\".
std::string longPathOf(const std::string& path);
