#pragma once

#include <cstdint>

class ChangeRecorder;
class LanguageCatalog;

// The player as the handler of file types, under HKEY_CLASSES_ROOT.
// Nothing is ever unregistered, and every registry failure is passed over.
// Every key created and value written goes to `recorder` (may be null) as
// it is made.

// The ProgIDs "Lyrenta.File" and "Lyrenta.PlayList" for `playerPath`, named
// with the catalogue's type names.
void registerProgIds(const char* playerPath, const LanguageCatalog* catalog,
                     ChangeRecorder* recorder = nullptr);

// Points the extension (with or without its ".") at the player's ProgID for
// it, keeping a foreign previous handler in "Lyrenta_Old". A handler found
// earlier stays recorded when the extension already points at the player.
void associateExtension(const char* extension,
                        ChangeRecorder* recorder = nullptr);

// Makes the player the audio CD play command, keeping a foreign previous
// one in "oldcommand". A machine without an "AudioCD" key gets none.
void registerCdAutoplay(const char* playerPath,
                        ChangeRecorder* recorder = nullptr);

// The worker's file type stage: the ProgIDs, then each extension whose
// bit of `fileTypeMask` is set (".lgf" always), the audio CD command with
// its bit.
void registerFileTypes(uint32_t fileTypeMask, const char* playerPath,
                       const LanguageCatalog* catalog,
                       ChangeRecorder* recorder = nullptr);
