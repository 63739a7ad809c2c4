#pragma once

// Registry keys and values and the ini file that the installer shares with
// the player. The player reads every one of these; the spelling is part of
// its format.

// Under HKEY_CURRENT_USER.
inline constexpr char RegKeySoftware[] = "Software";
// Below RegKeySoftware; saveConnectionSettings creates it from there.
inline constexpr char RegKeyVendorProduct[] = "Kestrelworks\\Lyrenta";
inline constexpr char RegKeyProduct[] = "Software\\Kestrelworks\\Lyrenta";
// Subkey of RegKeyProduct, named like the ini section it mirrors.
inline constexpr char RegKeyPreferences[] = "General Preferences 0.80";
inline constexpr char RegKeyPreferencesPath[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

// The player's ini file (a bare name: the Windows directory) and the section
// whose values the preferences subkey mirrors.
inline constexpr char IniPlayerFile[] = "lyrenta.ini";
inline constexpr char IniSectionPreferences[] = "General Preferences 0.80";

// Values of RegKeyPreferences (and keys of IniSectionPreferences).
inline constexpr char RegValueLanguage[] = "Language";
inline constexpr char RegValueLyrentaPath[] = "LyrentaPath";
inline constexpr char RegValueCurrentSkin[] = "CurrentSkin";
inline constexpr char RegValueWindowState[] = "WindowState";
inline constexpr char RegValueVisNumber[] = "VisNumber";
inline constexpr char RegValueDistroVersion[] = "distrover";

// Connection settings: ConnectionType is a REG_DWORD of RegKeyProduct, the
// others REG_SZ values of RegKeyPreferences stored without a NUL.
inline constexpr char RegValueConnectionType[] = "ConnectionType";
inline constexpr char RegValueUseWebProxy[] = "UseWebProxy";
inline constexpr char RegValueWebProxyUrl[] = "WebProxyURL";
inline constexpr char RegValueUseWebProxyAuth[] = "UseWebProxyAuth";
inline constexpr char RegValueWebProxyUserName[] = "WebProxyUserName";
inline constexpr char RegValueWebProxyPassword[] = "WebProxyPassword";
