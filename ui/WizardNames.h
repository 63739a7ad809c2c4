#pragma once

// Names the wizard and its start-up share with the command line and the
// system. Their spelling is part of those formats. The package entries the
// wizard reads are package/WizardEntries.h, shared with the pack tool.
#include "package/WizardEntries.h"

// Command line: ends the wizard on the progress page.
constexpr char SwitchSkipFinal[] = "/skipfinal";

// Registry (HKEY_LOCAL_MACHINE): where Windows keeps the Program Files
// folder, as "key\value".
constexpr char RegProgramFilesDirValue[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";

// The destination: appended to the Program Files folder, or the whole path
// when the system names no such folder.
constexpr char InstallDirSuffix[] = "\\Lyrenta";
constexpr char InstallDirFallback[] = "C:\\Program Files\\Lyrenta\\";

// The welcome page's portal address gets the shown language as one more
// query argument.
constexpr char PortalLanguageArgument[] = "&language=%s";

// The language page's entry for a stored language the package lacks.
constexpr char UserInstalledLanguageFormat[] = "User-installed language (%s)";

// The destination page's refusal of a folder that holds the "/LOG=" file
// (fixed English, like start-up's refusal of such a log): %s is the log.
constexpr char LogInDestinationText[] =
    "The log file %s lies in this folder: the installation and its log "
    "would overwrite each other's files.\nChoose another folder for the "
    "installation.";

// The folder the player goes into below the one chosen in the folder
// browser.
constexpr char InstallDirName[] = "Lyrenta";
// The audio runtime's library: the finish page only sees whether it loads.
constexpr char WmaRuntimeLibrary[] = "wmaudsdk.dll";
