#pragma once

#include <windows.h>

#include <string>

struct InstallChoices;
struct SetupContext;

// The two groups of actions that end an installation, both run by the frame
// on the main thread over the package, options, catalogue and services of
// the setup's `context`.

// Next arrived while the last page was already on show (the wizard ends on
// the progress page): unpack the post-install program carried in the
// package with its companion files into a new folder of its own below the
// temporary directory, run it to completion, and remove the folder again.
void runEndOfInstallActions(const SetupContext& context,
                            InstallChoices& choices);

// Finished: start the player, open the information page and the Default
// Apps settings, and restart the computer as the choices and the install
// options ask. The frame destroys itself afterwards.
void runFinishedActions(HWND frame, const SetupContext& context,
                        InstallChoices& choices);

// Whether the system chooses a user's default programs in its Default Apps
// settings (Windows 10 and later) rather than by the extensions' keys.
bool defaultAppsInSettings();

// The parts of the end-of-install actions that decide something, for tests.

// Where the post-install program installs its component: the folder beside
// the installation directory named "InterTrust" (C:\Program Files\Lyrenta
// and C:\Program Files\Lyrenta\ both give C:\Program Files\InterTrust).
std::string postInstallTarget(const char* installDir);

// The post-install program's command line: the program quoted, then either
// the silent switches with the target, or the language alone.
std::string postInstallCommandLine(const std::string& program, bool silent,
                                   const std::string& target,
                                   const char* languageName);
