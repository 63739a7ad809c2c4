#pragma once

// Names the wizard and its start-up share with the package, the command
// line and the system. Their spelling is part of those formats.

// Command line: ends the wizard on the progress page.
constexpr char SwitchSkipFinal[] = "/skipfinal";

// Package entries.
constexpr char EntryPostInstall[] = "/postinstall";
constexpr char EntryDate[] = "/date";
constexpr char EntryHelpLogo[] = "/files/images/doclogo.jpg";
// The chosen language's help page; %s is the catalogue's help folder.
constexpr char EntryHelpPageTemplate[] = "/files/%s/01.htm";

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

// One installation at a time per machine: the mutex every copy of the setup
// creates, first in the global namespace (all sessions), in the session's
// own when the global one is refused; and the shared block in which the
// copy that holds it leaves its process id, so that a later copy can bring
// its windows to the front.
constexpr char InstallationMutexGlobal[] = "Global\\LyrentaSetup.Installation";
constexpr char InstallationMutexLocal[] = "Local\\LyrentaSetup.Installation";
constexpr char InstallationOwnerGlobal[] = "Global\\LyrentaSetup.Owner";
constexpr char InstallationOwnerLocal[] = "Local\\LyrentaSetup.Owner";
