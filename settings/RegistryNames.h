#pragma once

// Registry keys and values and the ini file that the installer shares with
// the player. The player reads every one of these; the spelling is part of
// its format.

// Under HKEY_CURRENT_USER.
constexpr char RegKeySoftware[] = "Software";
// Below RegKeySoftware; saveConnectionSettings creates it from there.
constexpr char RegKeyVendorProduct[] = "Kestrelworks\\Lyrenta";
constexpr char RegKeyProduct[] = "Software\\Kestrelworks\\Lyrenta";
// Subkey of RegKeyProduct, named like the ini section it mirrors.
constexpr char RegKeyPreferences[] = "General Preferences 0.80";
constexpr char RegKeyPreferencesPath[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";

// The player's ini file (a bare name: the Windows directory) and the section
// whose values the preferences subkey mirrors.
constexpr char IniPlayerFile[] = "lyrenta.ini";
constexpr char IniSectionPreferences[] = "General Preferences 0.80";

// Values of RegKeyPreferences (and keys of IniSectionPreferences).
constexpr char RegValueLanguage[] = "Language";
constexpr char RegValueLyrentaPath[] = "LyrentaPath";
constexpr char RegValueCurrentSkin[] = "CurrentSkin";
constexpr char RegValueWindowState[] = "WindowState";
constexpr char RegValueVisNumber[] = "VisNumber";
constexpr char RegValueDistroVersion[] = "distrover";

// Connection settings: ConnectionType is a REG_DWORD of RegKeyProduct, the
// others REG_SZ values of RegKeyPreferences stored without a NUL.
constexpr char RegValueConnectionType[] = "ConnectionType";
constexpr char RegValueUseWebProxy[] = "UseWebProxy";
constexpr char RegValueWebProxyUrl[] = "WebProxyURL";
constexpr char RegValueUseWebProxyAuth[] = "UseWebProxyAuth";
constexpr char RegValueWebProxyUserName[] = "WebProxyUserName";
constexpr char RegValueWebProxyPassword[] = "WebProxyPassword";
