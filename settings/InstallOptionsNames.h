#pragma once

// The install options document: its package entry, its elements and
// attributes (matched without regard to case), and the pieces of the
// internet shortcut addresses built from it.

inline constexpr char InstallOptionsEntry[] = "/res/installoptions.xml";

inline constexpr char OptionsElementRoot[] = "InstallOptions";
inline constexpr char OptionsElementDefaults[] = "Defaults";
inline constexpr char OptionsElementInstallLink[] = "InstallLink";
inline constexpr char OptionsElementSettings[] = "Settings";

// Of InstallOptions: the distribution, written as "distrover".
inline constexpr char OptionsAttrName[] = "name";
inline constexpr char OptionsDefaultDistribution[] = "Original";

// Of Defaults. The switches are on only for OptionsValueYes.
inline constexpr char OptionsAttrLanguage[] = "language";
inline constexpr char OptionsAttrWma[] = "wma";
inline constexpr char OptionsAttrSaf[] = "saf";
inline constexpr char OptionsAttrSilent[] = "silent";
inline constexpr char OptionsAttrCheckDwsPostInstall[] = "checkdwspostinstall";
inline constexpr char OptionsAttrReboot[] = "reboot";
inline constexpr char OptionsAttrSkin[] = "skin";
inline constexpr char OptionsAttrWindowState[] = "WindowState";
inline constexpr char OptionsAttrVis[] = "vis";
inline constexpr char OptionsValueYes[] = "yes";

// Of InstallLink.
inline constexpr char OptionsAttrFilename[] = "filename";
inline constexpr char OptionsAttrHref[] = "href";
inline constexpr char OptionsAttrCategory[] = "category";

// redirectBase, then the redirect service's script and its parameters.
inline constexpr char RedirectScript[] = "redirect.php3?";
inline constexpr char RedirectCategory[] = "category=";
inline constexpr char RedirectSeparator[] = "&";
inline constexpr char RedirectUrl[] = "url=";
