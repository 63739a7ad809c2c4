#pragma once

#include <windows.h>

#include <string>

#include "core/CommandLine.h"

class InstallOptions;
class PackageArchive;
class ProfileStore;
class Shell;
struct InstallChoices;
struct SetupContext;

// The setup's start-up on the main thread: opens the package, makes the
// install options and the catalogue, chooses the language, fills the choices
// record with its defaults, creates the wizard frame and runs the message
// loop until the frame ends the program. The package's CRC runs on a thread
// of its own meanwhile and decides before the first box or the frame shows.
// With "/S" it installs without any window instead, after the CRC
// (setup/UnattendedInstall.h); "/D=", "/LANG=", "/LOG=" and "/?" apply to
// both. Returns the exit code: always 0 for the wizard, an
// UnattendedExitCode with "/S".
int runStartup(HINSTANCE instance, const char* commandLine);

// Start-up once the package is open, over `package` (which outlives the
// process's wizard): every step after the package check, the failure boxes
// and traces included; with `switches.silent` the unattended installation
// in place of the wizard. Boxes, log, trace, folders, shell, restart, the
// numbers of new names and the player's profile are those of `system` (its
// packageCheck, when it has one, may still be running), whose package,
// options, catalogue and instance are filled here. With
// `anotherRunning` (another installation holds the machine and shows no window)
// the wizard only says so, in the chosen language, and ends. Tests run it over
// a package and services of their own.
int runWizard(HINSTANCE instance, const char* commandLine,
              PackageArchive& package, const SetupContext& system,
              const SetupSwitches& switches = SetupSwitches(),
              bool anotherRunning = false);

// The steps of start-up that decide something, for tests.

// "/skipfinal" anywhere in the command line, in any case (a substring, not
// a parsed argument), or an entry named exactly "/postinstall".
bool decideSkipFinalPage(const char* commandLine,
                         const PackageArchive& package);

// The computed destination: the shell's Program Files folder, else the
// system's registry value for it, each followed by "\Lyrenta"; else
// "C:\Program Files\Lyrenta\".
void computeDefaultInstallDir(Shell& shell, char* path, size_t capacity);

// The folder an installation starts with: the stored "LyrentaPath" of an
// earlier installation, else the computed destination.
void initialInstallDir(Shell& shell, ProfileStore& profile, char* path,
                       size_t capacity);

// Whether the "/LOG=" file lies in the installation's folder (the one
// "/D=" names, or the earlier installation's or default one), where it
// would destroy the record or an installed file; `folder` names it.
bool logLiesInInstallation(const SetupSwitches& switches, ProfileStore& profile,
                           Shell& shell, std::string* folder);

// Clears the whole record, then stores the defaults: the stored
// "LyrentaPath" preference of `profile` or the computed destination, the
// file types (more with the "saf" and "wma" options), the shortcuts, the
// connection and the finish page's boxes (the player is run at the end
// unless skipFinalPage).
void setChoiceDefaults(InstallChoices& choices, const InstallOptions& options,
                       ProfileStore& profile, Shell& shell);
// The same with installDir left empty.
void setChoiceDefaultsButFolder(InstallChoices& choices,
                                const InstallOptions& options);

// Runs every message of the thread, translated and dispatched, until the
// quit message. Dialog keyboard handling is left out on purpose: Tab and
// Enter neither move the focus nor press buttons.
int runMessageLoop();
