#pragma once

#include <windows.h>

#include <cstdint>

#include "settings/ConnectionSettings.h"

// Page indices in the frame's order; pageWindows is indexed by them.
enum WizardPageIndex : int {
    PageLanguage = 0,
    PageWelcome = 1,
    PageLicense = 2,
    PageDestination = 3,
    PageFileTypes = 4,
    PageConnection = 5,
    PageSummary = 6,
    PageProgress = 7,
    PageFinish = 8,
    WizardPageCount = 9,
};

// fileTypeMask bits: the file types the worker associates with the player.
enum FileTypeBits : uint32_t {
    FileTypeMpeg = 0x1,
    FileTypeWav = 0x2,
    FileTypeModule = 0x4,
    FileTypeCdTrack = 0x8,
    FileTypeAutoplay = 0x10,
    FileTypeWma = 0x20,
    FileTypePlaylist = 0x40,
    FileTypeSaf = 0x800,
    FileTypeOgg = 0x1000,
};
// MPEG audio, WAV, module files, CD tracks and playlists.
constexpr uint32_t DefaultFileTypeMask = FileTypeMpeg | FileTypeWav |
                                         FileTypeModule | FileTypeCdTrack |
                                         FileTypePlaylist;  // 0x4F

// shortcutMask bits.
enum ShortcutBits : uint32_t {
    ShortcutStartMenu = 0x1,
    ShortcutDesktop = 0x2,
    ShortcutQuickLaunch = 0x4,
};
constexpr uint32_t DefaultShortcutMask = ShortcutStartMenu | ShortcutDesktop;

// Everything the wizard collects from the user, carried to the code that acts
// on it. One record per run: start-up owns it and fills in the defaults, the
// frame and every page get its address as their creation parameter, and the
// worker reads it through the progress page. Plain data, zero-filled before
// the defaults are stored; nothing copies it.
struct InstallChoices {
    // Frame-private: the pages by index, the page on show, and whether the
    // last page has been reached (a close request then means Finished).
    HWND pageWindows[WizardPageCount];
    int32_t currentPage;
    bool finished;

    // May or may not end in a backslash: every user tests the last character
    // before appending one.
    char installDir[MAX_PATH];
    uint32_t fileTypeMask;
    uint32_t shortcutMask;

    // Connection type, proxy and its credentials, edited by the connection
    // page and saved for the player by the worker.
    ConnectionSettings connection;

    bool runPlayer;
    bool showInfo;
    // Whether Finished opens the Default Apps settings, where Windows 10
    // and 11 let the user make the player the default for the types the
    // installation associated; only while the finish page offers it.
    bool openDefaultApps;
};
