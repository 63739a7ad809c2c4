#pragma once

// Names the wizard and its start-up share with the command line and the
// system. Their spelling is part of those formats. The package entries the
// wizard reads are package/WizardEntries.h, shared with the pack tool.
#include "package/WizardEntries.h"

// Command line: ends the wizard on the progress page.
constexpr char SwitchSkipFinal[] = "/skipfinal";

// The help copy in the temporary directory: "lyi" and five hex digits.
constexpr char HelpDirectoryFormat[] = "lyi%05x";
constexpr char HelpSubdirectory[] = "help";
constexpr char HelpImagesSubdirectory[] = "images";
constexpr char HelpLogoFile[] = "images\\doclogo.jpg";
constexpr char HelpIndexFile[] = "help\\00.htm";
constexpr char HelpPageFile[] = "help\\01.htm";

// Registry (HKEY_LOCAL_MACHINE): where Windows keeps the Program Files
// folder, as "key\value".
constexpr char RegProgramFilesDirValue[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";
// Registry (HKEY_CLASSES_ROOT): the default browser's command line, the
// key's default value.
constexpr char RegBrowserCommandValue[] = "http\\shell\\open\\command\\";

// The destination: appended to the Program Files folder, or the whole path
// when the system names no such folder.
constexpr char InstallDirSuffix[] = "\\Lyrenta";
constexpr char InstallDirFallback[] = "C:\\Program Files\\Lyrenta\\";

// Shell verb.
constexpr char ShellVerbOpen[] = "open";

// The welcome page's portal address gets the shown language as one more
// query argument.
constexpr char PortalLanguageArgument[] = "&language=%s";

// The language page's entry for a stored language the package lacks.
constexpr char UserInstalledLanguageFormat[] = "User-installed language (%s)";

// The folder the player goes into below the one chosen in the folder
// browser.
constexpr char InstallDirName[] = "Lyrenta";
