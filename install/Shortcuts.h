#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

class ChangeRecorder;
struct InstallServices;
class InstallOptions;
class LanguageCatalog;
class MessageBoxes;

// A shell link at `linkPath` to `target` with `description`, written
// through the shell's link object and replacing an existing one. A target
// or description the link object refuses is reported with a box through
// `boxes` (texts of `catalog`) and the link saved all the same. The link
// written goes to `recorder` (may be null). Answers the last COM result.
HRESULT createShortcut(const char* target, const char* linkPath,
                       const char* description, const LanguageCatalog* catalog,
                       MessageBoxes& boxes, ChangeRecorder* recorder = nullptr);
// The same with a link object the caller made (COM already started).
HRESULT saveShortcut(IShellLinkA* link, const char* target,
                     const char* linkPath, const char* description,
                     const LanguageCatalog* catalog, MessageBoxes& boxes,
                     ChangeRecorder* recorder = nullptr);

// What the shortcut stage reads.
struct ShortcutChoices {
    const char* installDir = "";
    uint32_t shortcutMask = 0;
    HWND owner = nullptr;  // the progress page: owner of the warning box
    const LanguageCatalog* catalog = nullptr;
    const InstallOptions* options = nullptr;  // internet links; may be null
    // The shell folders the links go to and the boxes of the stage.
    const InstallServices* services = nullptr;
    // Each folder made and link written, as it is; may be null.
    ChangeRecorder* recorder = nullptr;
};

// The worker's shortcut stage: the program group in the start menu, the
// desktop link and the quick-launch link, as `shortcutMask` asks, with the
// install options' internet links beside the group's and desktop's.
void createShortcuts(const ShortcutChoices& choices);
