#pragma once

#include <cstddef>

// Package entries and installed file names the installation engine knows
// by name. The entries are the package's format; the file names are the
// player's layout, which its shortcuts, registry entries and uninstaller
// point at.

// Every entry below this prefix (case-sensitive) is installed; the rest of
// its name is the path below the destination.
constexpr char PayloadPrefix[] = "/files/";
constexpr size_t PayloadPrefixLength = sizeof PayloadPrefix - 1;

// The one payload entry that goes to the Windows system directory instead,
// matched without regard to case, and its installed name there.
constexpr char SharedSystemLibraryEntry[] = "/files/windows/system/msvcrt.dll";
constexpr char SharedSystemLibraryName[] = "msvcrt.dll";
// The oldest copy of it that the player works with: 6.1.8637.0.
constexpr unsigned long SharedSystemLibraryMinimumHigh = (6ul << 16) | 1ul;
constexpr unsigned long SharedSystemLibraryMinimumLow = 8637ul << 16;

// Below the destination.
constexpr char PlayerExecutable[] = "Lyrenta.exe";
constexpr char QuickStartExecutable[] = "lystart.exe";
constexpr char UninstallExecutable[] = "uninstall.exe";
constexpr char LicenseFile[] = "license.txt";
constexpr char ReadmeFile[] = "readme.htm";
constexpr char WhatsNewFile[] = "whatsnew.htm";
constexpr char HotkeysFile[] = "hotkeys.htm";
constexpr char CommandLineFile[] = "cmndline.htm";
// A plug-in of older versions that the player no longer loads.
constexpr char ObsoletePlugin[] = "system\\mpg.lyp";
constexpr char SkinsFolder[] = "skins";
constexpr char VisFolder[] = "vis";

// The companion installers, extracted into the folder temp.
constexpr char WmaRuntimeInstaller[] = "temp\\wmaudioredist.exe";
constexpr char WmaRuntimeArguments[] = "/q";
constexpr char DrmComponentInstaller[] = "temp\\ITInstallApp.exe";

// Shortcut folders and link files.
constexpr char ProgramGroupFolder[] = "Programs\\Lyrenta";
constexpr char QuickLaunchFolder[] =
    "Microsoft\\Internet Explorer\\Quick Launch";
constexpr char LinkPlayer[] = "Lyrenta.lnk";
constexpr char LinkReadme[] = "Lyrenta Readme Info.lnk";
constexpr char LinkWhatsNew[] = "What's New in Lyrenta.lnk";
constexpr char LinkLicense[] = "Lyrenta License.lnk";
constexpr char LinkHotkeys[] = "Lyrenta Hotkeys.lnk";
constexpr char LinkCommandLine[] = "Lyrenta Commandline.lnk";
constexpr char LinkUninstall[] = "Uninstall Lyrenta.lnk";
constexpr char LinkStartPlayer[] = "Start Lyrenta.lnk";
