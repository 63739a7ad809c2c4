#pragma once

// Names the uninstaller shares with the installation, the shell and the
// command line. The registry names are the ones the installation writes;
// the uninstaller touches nothing else.

// The record in the installation folder, and the program itself.
constexpr char UninstallerFileName[] = "uninstall.exe";

// Command line. "/S" removes without asking, "/LOG=FILE" writes what was
// done to FILE. The others pass the run from the original program to its
// copy under the temporary folder.
constexpr char SwitchSilent[] = "/S";
constexpr char SwitchLog[] = "/LOG=";
constexpr char SwitchOrigin[] = "/ORIGIN=";
constexpr char SwitchResultPipe[] = "/RESULTPIPE=";
constexpr char SwitchParent[] = "/PARENT=";

// The copy's folder under the temporary path: "lyu" and five hex digits.
constexpr char CopyFolderFormat[] = "lyu%05x";

// Exit codes, those of the setup's unattended mode.
constexpr int ExitRemoved = 0;
constexpr int ExitCancelled = 1;
constexpr int ExitFailed = 2;

// Window classes of the player and its quick-start program, and the message
// that asks them to quit.
constexpr char PlayerWindowClass[] = "Lyrenta Window Class";
constexpr char QuickStartWindowClass[] = "LyrentaQuickStartClass";

// Registry keys the installation writes (HKEY_CURRENT_USER).
constexpr char RegKeyVendor[] = "Software\\Kestrelworks";
constexpr char RegKeyRun[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char RegValueQuickStart[] = "LyrentaQuickStart";
// HKEY_LOCAL_MACHINE.
constexpr char RegKeyUninstallList[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char RegKeyUninstallEntry[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";
constexpr char RegKeySharedDlls[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
// HKEY_CLASSES_ROOT.
constexpr char ProgIdFile[] = "Lyrenta.File";
constexpr char ProgIdPlayList[] = "Lyrenta.PlayList";
constexpr char RegValueOldHandler[] = "Lyrenta_Old";
constexpr char RegKeyAudioCdShell[] = "AudioCD\\shell";
constexpr char RegKeyAudioCdPlay[] = "AudioCD\\shell\\play";
constexpr char RegKeyAudioCdCommand[] = "AudioCD\\shell\\play\\command";
constexpr char RegKeyAudioCdOldCommand[] = "AudioCD\\shell\\play\\oldcommand";
// The extensions the installation may associate, without their ".".
constexpr const char* AssociatedExtensions[] = {
    "saf", "mp3", "mp2", "mp1", "wav", "ogg", "mod", "xm",  "it",
    "s3m", "669", "cda", "wma", "wax", "pls", "pl",  "m3u", "lgf"};

// The shared library whose count the installation raises, in the system
// directory.
constexpr char SharedLibraryName[] = "msvcrt.dll";

// Link folders: the program group below the start menu, the quick-launch
// folder below the application data folder.
constexpr char ProgramGroupFolder[] = "Programs\\Lyrenta";
constexpr char QuickLaunchFolder[] =
    "Microsoft\\Internet Explorer\\Quick Launch";
constexpr char LinkSuffix[] = ".lnk";
constexpr char InternetShortcutSuffix[] = ".url";
