#pragma once

#include <windows.h>

#include "core/CommandLine.h"

struct InstallServices;
class InstallOptions;
class PackageArchive;
class ProfileStore;
struct InstallChoices;

// The setup's start-up on the main thread: verifies and opens the package,
// makes the install options and the catalogue, chooses the language, fills
// the choices record with its defaults, creates the wizard frame and runs
// the message loop until the frame ends the program. With "/S" it installs
// without any window instead (setup/UnattendedInstall.h); "/D=", "/LANG=",
// "/LOG=" and "/?" apply to both. Returns the exit code: always 0 for the
// wizard, an UnattendedExitCode with "/S".
int runStartup(HINSTANCE instance, const char* commandLine);

// Start-up once the package is open, over `package` (which outlives the
// process's wizard): every step after the package check, the failure boxes
// and traces included; with `switches.silent` the unattended installation
// in place of the wizard. Boxes, log, trace and folders are those of
// `services`. Tests run it over a package and services of their own.
int runWizard(HINSTANCE instance, const char* commandLine,
              PackageArchive& package, const InstallServices& services,
              const SetupSwitches& switches = SetupSwitches());

// The steps of start-up that decide something, for tests.

// "/skipfinal" anywhere in the command line, in any case (a substring, not
// a parsed argument), or an entry named exactly "/postinstall".
bool decideSkipFinalPage(const char* commandLine,
                         const PackageArchive& package);

// The computed destination: the shell's Program Files folder, else the
// system's registry value for it, each followed by "\Lyrenta"; else
// "C:\Program Files\Lyrenta\".
void computeDefaultInstallDir(char* path, size_t capacity);

// Clears the whole record, then stores the defaults: the stored
// "LyrentaPath" preference of `profile` or the computed destination, the
// file types (more with the "saf" and "wma" options), the shortcuts, the
// connection and the finish page's boxes (the player is run at the end
// unless skipFinalPage).
void setChoiceDefaults(InstallChoices& choices, const InstallOptions& options,
                       ProfileStore& profile);

// Runs every message of the thread, translated and dispatched, until the
// quit message. Dialog keyboard handling is left out on purpose: Tab and
// Enter neither move the focus nor press buttons.
int runMessageLoop();
