#pragma once

// Registry keys and values that the installation engine writes for the
// shell, for Windows and for the player. Every spelling here is read by
// somebody else (Explorer, the uninstaller list, the player), so it is part
// of their formats. The player's own preference names live in
// settings/RegistryNames.h.

// HKEY_CLASSES_ROOT: the player's ProgIDs and what their keys hold.
inline constexpr char ProgIdFile[] = "Lyrenta.File";
inline constexpr char ProgIdPlayList[] = "Lyrenta.PlayList";
// The skins' ProgID belongs to the player; only ".lgf" points at it.
inline constexpr char ProgIdSkin[] = "Lyrenta.Skin";
inline constexpr char RegKeyDefaultIcon[] = "DefaultIcon";
inline constexpr char RegKeyShell[] = "shell";
inline constexpr char RegKeyCommand[] = "command";
inline constexpr char RegVerbPlay[] = "Play";
inline constexpr char RegVerbOpen[] = "Open";
// Icon indices of the player's executable.
inline constexpr char IconIndexFile[] = ",3";
inline constexpr char IconIndexPlayList[] = ",4";
// What the open command passes: the document, quoted.
inline constexpr char OpenCommandArgument[] = " \"%1\"";

// Extensions whose keys point at the playlist and skin ProgIDs (names
// compared without regard to case); every other one at ProgIdFile.
constexpr const char* PlayListProgIdExtensions[] = {".pls", ".pl", ".m3u"};
inline constexpr char SkinExtension[] = ".lgf";

// An extension key's previous handler, kept for the uninstaller.
inline constexpr char RegValueOldHandler[] = "Lyrenta_Old";

// The player offered in "Open with" beside the default handler: a value
// named after the ProgID, of type REG_NONE and no data, below the
// extension's key.
inline constexpr char RegKeyOpenWithProgIds[] = "OpenWithProgids";

// HKEY_LOCAL_MACHINE: the player as a program of Default Apps, which
// Windows 10 and 11 read instead of the extensions' default values when
// they choose a user's default program. "RegisteredApplications" names the
// "Capabilities" key; its "FileAssociations" pair each extension with the
// ProgID the player opens it as.
inline constexpr char RegKeyRegisteredApplications[] =
    "SOFTWARE\\RegisteredApplications";
inline constexpr char RegisteredApplicationName[] = "Lyrenta";
// The capabilities live where Windows keeps media players' ("Clients"):
// that key, like "RegisteredApplications", is one for 32-bit and 64-bit
// programs, so the 64-bit settings find what this 32-bit setup wrote.
inline constexpr char RegKeyClients[] = "SOFTWARE\\Clients";
inline constexpr char RegKeyMediaClients[] = "SOFTWARE\\Clients\\Media";
inline constexpr char RegKeyMediaClient[] = "SOFTWARE\\Clients\\Media\\Lyrenta";
inline constexpr char RegKeyCapabilities[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities";
inline constexpr char RegKeyCapabilityFileAssociations[] = "FileAssociations";
inline constexpr char RegValueApplicationName[] = "ApplicationName";
inline constexpr char RegValueApplicationDescription[] =
    "ApplicationDescription";
inline constexpr char RegValueApplicationIcon[] = "ApplicationIcon";
inline constexpr char ApplicationName[] = "Lyrenta";
inline constexpr char ApplicationDescription[] =
    "Plays music files, playlists and audio CDs.";
// Default Apps' page of the settings, opened at the player's entry where
// Windows knows the parameter (Windows 11); Windows 10 opens the page.
inline constexpr char DefaultAppsSettingsPage[] =
    "ms-settings:defaultapps?registeredAppMachine=Lyrenta";

// The audio CD play command and the one it replaced.
inline constexpr char RegKeyAudioCd[] = "AudioCD";
inline constexpr char RegKeyAudioCdCommand[] = "shell\\play\\command";
inline constexpr char RegKeyAudioCdOldCommand[] = "shell\\play\\oldcommand";
inline constexpr char CdInsertArguments[] = " /cdinsert %1";
// A play command that already starts the player holds this (lower case).
inline constexpr char PlayerExecutableLower[] = "lyrenta.exe";

// HKEY_CURRENT_USER: the log-on entry of the quick-start program.
inline constexpr char RegKeyRun[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char RegValueQuickStart[] = "LyrentaQuickStart";
inline constexpr char QuickStartSwitch[] = " -nostick";

// HKEY_LOCAL_MACHINE: the entry that lists the player among the installed
// programs, and the shared libraries' reference counts.
inline constexpr char RegKeyUninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";
inline constexpr char RegValueDisplayName[] = "DisplayName";
inline constexpr char RegValueUninstallString[] = "UninstallString";
inline constexpr char UninstallDisplayName[] = "Lyrenta";
// What Apps & features shows and uses beside the name and the command.
inline constexpr char RegValueDisplayIcon[] = "DisplayIcon";
inline constexpr char RegValueDisplayVersion[] = "DisplayVersion";
inline constexpr char RegValuePublisher[] = "Publisher";
inline constexpr char RegValueInstallLocation[] = "InstallLocation";
inline constexpr char RegValueEstimatedSize[] = "EstimatedSize";  // DWORD, KiB
inline constexpr char RegValueInstallDate[] = "InstallDate";      // yyyymmdd
inline constexpr char RegValueUrlInfoAbout[] = "URLInfoAbout";
inline constexpr char RegValueQuietUninstallString[] = "QuietUninstallString";
inline constexpr char RegValueNoModify[] = "NoModify";  // DWORD 1: no Change
inline constexpr char RegValueNoRepair[] = "NoRepair";  // DWORD 1: no Repair
inline constexpr char UninstallPublisher[] = "Kestrelworks";
// The player's own icon, the first in its executable.
inline constexpr char DisplayIconIndex[] = ",0";
inline constexpr char QuietUninstallSwitch[] = " /S";
// Beside the uninstall entry (and, like it, writable by administrators
// only): the install note of install/InstallRecordNote.h. No DisplayName:
// the installed programs' list passes over it.
inline constexpr char RegKeyInstallNote[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15.Record";
inline constexpr char RegKeySharedDlls[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

// HKEY_CURRENT_USER, the player's key: the keys created on the way and the
// first-run preferences stage 12 writes before the install options' own.
inline constexpr char RegKeyVendor[] = "Software\\Kestrelworks";
inline constexpr char RegValueWindowStateFirstRun[] = "2";
inline constexpr char RegValueWaoNumBuffers[] = "WAONumBuffers";
inline constexpr char WaoNumBuffersFirstRun[] = "9";
inline constexpr char RegValueLoadPlaylist[] = "LoadPlaylist";
inline constexpr char LoadPlaylistFirstRun[] = "1";
