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
// The post-install program and its companion files: "/postinstall/" and
// the rest of the name, unpacked into a folder "lyp" and five hex digits
// made new below the temporary directory.
constexpr char EntryPostInstallPrefix[] = "/postinstall/";
constexpr char PostInstallDirectoryFormat[] = "lyp%05x";
constexpr char PostInstallProgramFile[] = "postinstall.exe";
constexpr char PostInstallTargetFolder[] = "InterTrust";
// Registry (HKEY_LOCAL_MACHINE): where the DRM component says it lives, and
// its service program below that folder.
constexpr char RegKeyInterTrust[] = "Software\\InterTrust";
constexpr char RegValueInterTrustPath[] = "Path";
constexpr char InterTrustServiceProgram[] = "program\\itcnserv.exe";

// What Finished opens in the installation directory.
constexpr char PlayerProgramFile[] = "Lyrenta.exe";
// The verb of the Finished actions, as the shell is asked for it.
constexpr char ShellVerbOpenCapitalised[] = "Open";

// The restart's boxes: fixed English texts, shown whatever the language.
constexpr char RestartCaption[] = "System Reboot";
constexpr char RestartQuestion[] =
    "To complete the InterRights Point installation, the Lyrenta installer "
    "must reboot your system. Click OK when you are ready to reboot.";
constexpr char RestartFailed[] = "The reboot failed. Please do it manually.";

// The audio runtime's library: the finish page only sees whether it loads.
constexpr char WmaRuntimeLibrary[] = "wmaudsdk.dll";
