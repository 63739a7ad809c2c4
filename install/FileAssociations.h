#pragma once

#include <cstdint>

class ChangeRecorder;
class LanguageCatalog;

// The player as the handler of file types, under HKEY_CLASSES_ROOT, and as
// a program of Default Apps under HKEY_LOCAL_MACHINE.
// Nothing is ever unregistered, and every registry failure is passed over.
// Every key created and value written goes to `recorder` (may be null) as
// it is made.

// The ProgIDs "Lyrenta.File" and "Lyrenta.PlayList" for `playerPath`, named
// with the catalogue's type names.
void registerProgIds(const char* playerPath, const LanguageCatalog* catalog,
                     ChangeRecorder* recorder = nullptr);

// Points the extension (with or without its ".") at the player's ProgID for
// it, keeping a foreign previous handler in "Lyrenta_Old", and lists that
// ProgID under the extension's "OpenWithProgids". A handler found earlier
// stays recorded when the extension already points at the player.
void associateExtension(const char* extension,
                        ChangeRecorder* recorder = nullptr);

// The player as a program of Default Apps (Windows 10 and 11 choose a
// user's default program there, not by the extensions' default values):
// its "Capabilities" key under HKEY_LOCAL_MACHINE with the extensions of
// `fileTypeMask` whose ProgID registerProgIds writes in "FileAssociations",
// named in "RegisteredApplications".
void registerCapabilities(const char* playerPath, uint32_t fileTypeMask,
                          ChangeRecorder* recorder = nullptr);

// Makes the player the audio CD play command, keeping a foreign previous
// one in "oldcommand". A machine without an "AudioCD" key gets none.
void registerCdAutoplay(const char* playerPath,
                        ChangeRecorder* recorder = nullptr);

// The worker's file type stage: the ProgIDs, then each extension whose
// bit of `fileTypeMask` is set (".lgf" always), the audio CD command with
// its bit, then the Default Apps registration of those extensions.
void registerFileTypes(uint32_t fileTypeMask, const char* playerPath,
                       const LanguageCatalog* catalog,
                       ChangeRecorder* recorder = nullptr);
