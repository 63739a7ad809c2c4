#pragma once

// The install options document: its package entry, its elements and
// attributes (matched without regard to case), and the pieces of the
// internet shortcut addresses built from it.

constexpr char InstallOptionsEntry[] = "/res/installoptions.xml";

constexpr char OptionsElementRoot[] = "InstallOptions";
constexpr char OptionsElementDefaults[] = "Defaults";
constexpr char OptionsElementInstallLink[] = "InstallLink";
constexpr char OptionsElementSettings[] = "Settings";

// Of InstallOptions: the distribution, written as "distrover".
constexpr char OptionsAttrName[] = "name";
constexpr char OptionsDefaultDistribution[] = "Original";

// Of Defaults. The switches are on only for OptionsValueYes.
constexpr char OptionsAttrLanguage[] = "language";
constexpr char OptionsAttrWma[] = "wma";
constexpr char OptionsAttrSaf[] = "saf";
constexpr char OptionsAttrSilent[] = "silent";
constexpr char OptionsAttrCheckDwsPostInstall[] = "checkdwspostinstall";
constexpr char OptionsAttrReboot[] = "reboot";
constexpr char OptionsAttrSkin[] = "skin";
constexpr char OptionsAttrWindowState[] = "WindowState";
constexpr char OptionsAttrVis[] = "vis";
constexpr char OptionsValueYes[] = "yes";

// Of InstallLink.
constexpr char OptionsAttrFilename[] = "filename";
constexpr char OptionsAttrHref[] = "href";
constexpr char OptionsAttrCategory[] = "category";

// redirectBase, then the redirect service's script and its parameters.
constexpr char RedirectScript[] = "redirect.php3?";
constexpr char RedirectCategory[] = "category=";
constexpr char RedirectSeparator[] = "&";
constexpr char RedirectUrl[] = "url=";
