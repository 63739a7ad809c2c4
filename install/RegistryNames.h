#pragma once

// Registry keys and values that the installation engine writes for the
// shell, for Windows and for the player. Every spelling here is read by
// somebody else (Explorer, the uninstaller list, the player), so it is part
// of their formats. The player's own preference names live in
// settings/RegistryNames.h.

// HKEY_CLASSES_ROOT: the player's ProgIDs and what their keys hold.
constexpr char ProgIdFile[] = "Lyrenta.File";
constexpr char ProgIdPlayList[] = "Lyrenta.PlayList";
// The skins' ProgID belongs to the player; only ".lgf" points at it.
constexpr char ProgIdSkin[] = "Lyrenta.Skin";
constexpr char RegKeyDefaultIcon[] = "DefaultIcon";
constexpr char RegKeyShell[] = "shell";
constexpr char RegKeyCommand[] = "command";
constexpr char RegVerbPlay[] = "Play";
constexpr char RegVerbOpen[] = "Open";
// Icon indices of the player's executable.
constexpr char IconIndexFile[] = ",3";
constexpr char IconIndexPlayList[] = ",4";
// What the open command passes: the document, quoted.
constexpr char OpenCommandArgument[] = " \"%1\"";

// Extensions whose keys point at the playlist and skin ProgIDs (names
// compared without regard to case); every other one at ProgIdFile.
constexpr const char* PlayListProgIdExtensions[] = {".pls", ".pl", ".m3u"};
constexpr char SkinExtension[] = ".lgf";

// An extension key's previous handler, kept for the uninstaller.
constexpr char RegValueOldHandler[] = "Lyrenta_Old";

// The player offered in "Open with" beside the default handler: a value
// named after the ProgID, of type REG_NONE and no data, below the
// extension's key.
constexpr char RegKeyOpenWithProgIds[] = "OpenWithProgids";

// HKEY_LOCAL_MACHINE: the player as a program of Default Apps, which
// Windows 10 and 11 read instead of the extensions' default values when
// they choose a user's default program. "RegisteredApplications" names the
// "Capabilities" key; its "FileAssociations" pair each extension with the
// ProgID the player opens it as.
constexpr char RegKeyRegisteredApplications[] =
    "SOFTWARE\\RegisteredApplications";
constexpr char RegisteredApplicationName[] = "Lyrenta";
// The capabilities live where Windows keeps media players' ("Clients"):
// that key, like "RegisteredApplications", is one for 32-bit and 64-bit
// programs, so the 64-bit settings find what this 32-bit setup wrote.
constexpr char RegKeyClients[] = "SOFTWARE\\Clients";
constexpr char RegKeyMediaClients[] = "SOFTWARE\\Clients\\Media";
constexpr char RegKeyMediaClient[] = "SOFTWARE\\Clients\\Media\\Lyrenta";
constexpr char RegKeyCapabilities[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities";
constexpr char RegKeyCapabilityFileAssociations[] = "FileAssociations";
constexpr char RegValueApplicationName[] = "ApplicationName";
constexpr char RegValueApplicationDescription[] = "ApplicationDescription";
constexpr char RegValueApplicationIcon[] = "ApplicationIcon";
constexpr char ApplicationName[] = "Lyrenta";
constexpr char ApplicationDescription[] =
    "Plays music files, playlists and audio CDs.";
// Default Apps' page of the settings, opened at the player's entry where
// Windows knows the parameter (Windows 11); Windows 10 opens the page.
constexpr char DefaultAppsSettingsPage[] =
    "ms-settings:defaultapps?registeredAppMachine=Lyrenta";

// The audio CD play command and the one it replaced.
constexpr char RegKeyAudioCd[] = "AudioCD";
constexpr char RegKeyAudioCdCommand[] = "shell\\play\\command";
constexpr char RegKeyAudioCdOldCommand[] = "shell\\play\\oldcommand";
constexpr char CdInsertArguments[] = " /cdinsert %1";
// A play command that already starts the player holds this (lower case).
constexpr char PlayerExecutableLower[] = "lyrenta.exe";

// HKEY_CURRENT_USER: the log-on entry of the quick-start program.
constexpr char RegKeyRun[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char RegValueQuickStart[] = "LyrentaQuickStart";
constexpr char QuickStartSwitch[] = " -nostick";

// HKEY_LOCAL_MACHINE: the entry that lists the player among the installed
// programs, and the shared libraries' reference counts.
constexpr char RegKeyUninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";
constexpr char RegValueDisplayName[] = "DisplayName";
constexpr char RegValueUninstallString[] = "UninstallString";
constexpr char UninstallDisplayName[] = "Lyrenta";
// What Apps & features shows and uses beside the name and the command.
constexpr char RegValueDisplayIcon[] = "DisplayIcon";
constexpr char RegValueDisplayVersion[] = "DisplayVersion";
constexpr char RegValuePublisher[] = "Publisher";
constexpr char RegValueInstallLocation[] = "InstallLocation";
constexpr char RegValueEstimatedSize[] = "EstimatedSize";  // DWORD, KiB
constexpr char RegValueInstallDate[] = "InstallDate";      // yyyymmdd
constexpr char RegValueUrlInfoAbout[] = "URLInfoAbout";
constexpr char RegValueQuietUninstallString[] = "QuietUninstallString";
constexpr char RegValueNoModify[] = "NoModify";  // DWORD 1: no Change
constexpr char RegValueNoRepair[] = "NoRepair";  // DWORD 1: no Repair
constexpr char UninstallPublisher[] = "Kestrelworks";
// The player's own icon, the first in its executable.
constexpr char DisplayIconIndex[] = ",0";
constexpr char QuietUninstallSwitch[] = " /S";
// Beside the uninstall entry (and, like it, writable by administrators
// only): the install note of install/InstallRecordNote.h. No DisplayName:
// the installed programs' list passes over it.
constexpr char RegKeyInstallNote[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15.Record";
constexpr char RegKeySharedDlls[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

// HKEY_CURRENT_USER, the player's key: the keys created on the way and the
// first-run preferences stage 12 writes before the install options' own.
constexpr char RegKeyVendor[] = "Software\\Kestrelworks";
constexpr char RegValueWindowStateFirstRun[] = "2";
constexpr char RegValueWaoNumBuffers[] = "WAONumBuffers";
constexpr char WaoNumBuffersFirstRun[] = "9";
constexpr char RegValueLoadPlaylist[] = "LoadPlaylist";
constexpr char LoadPlaylistFirstRun[] = "1";
