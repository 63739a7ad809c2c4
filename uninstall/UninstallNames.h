#pragma once

// Names of the uninstaller's own: its command line, its copy's folder, its
// exit codes, and the places the installation writes that the engine's
// headers (install/RegistryNames.h, install/PayloadNames.h) do not name
// whole. The uninstaller touches nothing outside these places.

#include "install/PayloadNames.h"
#include "install/RegistryNames.h"

// Command line. "/S" removes without asking, "/LOG=FILE" writes what was
// done to FILE, "/?" lists the switches. The others pass the run from the
// original program to its copy under the temporary folder.
constexpr char SwitchSilent[] = "/S";
constexpr char SwitchLog[] = "/LOG=";
constexpr char SwitchHelp[] = "/?";
constexpr char SwitchOrigin[] = "/ORIGIN=";
constexpr char SwitchResultPipe[] = "/RESULTPIPE=";
constexpr char SwitchParent[] = "/PARENT=";

// The copy's folder under the temporary path: "lyu" and five hex digits.
constexpr char CopyFolderFormat[] = "lyu%05x";

// Exit codes, those of the setup's unattended mode.
constexpr int ExitRemoved = 0;
constexpr int ExitCancelled = 1;
constexpr int ExitFailed = 2;

// The installed catalogues, below the installation folder.
constexpr char LanguageFolder[] = "system";

// Keys the installation may create on the way to the ones it writes.
constexpr char RegKeyUninstallList[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char RegKeyAudioCdShell[] = "AudioCD\\shell";
constexpr char RegKeyAudioCdPlay[] = "AudioCD\\shell\\play";
constexpr char RegKeyAudioCdPlayCommand[] = "AudioCD\\shell\\play\\command";
constexpr char RegKeyAudioCdPlayOldCommand[] =
    "AudioCD\\shell\\play\\oldcommand";
// The extensions the file types step may associate, without their ".".
constexpr const char* AssociatedExtensions[] = {
    "saf", "mp3", "mp2", "mp1", "wav", "ogg", "mod", "xm",  "it",
    "s3m", "669", "cda", "wma", "wax", "pls", "pl",  "m3u", "lgf"};

// The link files the shortcuts step writes: shell links and internet
// shortcuts.
constexpr char LinkSuffix[] = ".lnk";
constexpr char InternetShortcutSuffix[] = ".url";
