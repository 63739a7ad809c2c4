#pragma once

#include <cstddef>

// Package entries and installed file names the installation engine knows
// by name. The entries are the package's format; the file names are the
// player's layout, which its shortcuts, registry entries and uninstaller
// point at.

// Every entry below this prefix (case-sensitive) is installed; the rest of
// its name is the path below the destination.
inline constexpr char PayloadPrefix[] = "/files/";
constexpr size_t PayloadPrefixLength = sizeof PayloadPrefix - 1;

// The one payload entry that goes to the Windows system directory instead,
// matched without regard to case, and its installed name there.
inline constexpr char SharedSystemLibraryEntry[] =
    "/files/windows/system/msvcrt.dll";
inline constexpr char SharedSystemLibraryName[] = "msvcrt.dll";
// The oldest copy of it that the player works with: 6.1.8637.0.
constexpr unsigned long SharedSystemLibraryMinimumHigh = (6ul << 16) | 1ul;
constexpr unsigned long SharedSystemLibraryMinimumLow = 8637ul << 16;

// Below the destination.
inline constexpr char PlayerExecutable[] = "Lyrenta.exe";
inline constexpr char QuickStartExecutable[] = "lystart.exe";
inline constexpr char UninstallExecutable[] = "uninstall.exe";
inline constexpr char LicenseFile[] = "license.txt";
inline constexpr char ReadmeFile[] = "readme.htm";
inline constexpr char WhatsNewFile[] = "whatsnew.htm";
inline constexpr char HotkeysFile[] = "hotkeys.htm";
inline constexpr char CommandLineFile[] = "cmndline.htm";
// A plug-in of older versions that the player no longer loads.
inline constexpr char ObsoletePlugin[] = "system\\mpg.lyp";
inline constexpr char SkinsFolder[] = "skins";
inline constexpr char VisFolder[] = "vis";

// The companion installers, extracted into the folder temp.
inline constexpr char WmaRuntimeInstaller[] = "temp\\wmaudioredist.exe";
inline constexpr char WmaRuntimeArguments[] = "/q";
inline constexpr char DrmComponentInstaller[] = "temp\\ITInstallApp.exe";

// Shortcut folders and link files.
inline constexpr char ProgramGroupFolder[] = "Programs\\Lyrenta";
inline constexpr char QuickLaunchFolder[] =
    "Microsoft\\Internet Explorer\\Quick Launch";
inline constexpr char LinkPlayer[] = "Lyrenta.lnk";
inline constexpr char LinkReadme[] = "Lyrenta Readme Info.lnk";
inline constexpr char LinkWhatsNew[] = "What's New in Lyrenta.lnk";
inline constexpr char LinkLicense[] = "Lyrenta License.lnk";
inline constexpr char LinkHotkeys[] = "Lyrenta Hotkeys.lnk";
inline constexpr char LinkCommandLine[] = "Lyrenta Commandline.lnk";
inline constexpr char LinkUninstall[] = "Uninstall Lyrenta.lnk";
inline constexpr char LinkStartPlayer[] = "Start Lyrenta.lnk";
