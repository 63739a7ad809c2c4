/*
 * Writes the registry entries that make the player the handler of its file types and of audio CDs.
 * registerFileTypes drives the work: ProgIDs first, then the Groups table filtered by the mask,
 * which points extensions at those ProgIDs or sets the CD command, and last the capability list
 * under HKEY_LOCAL_MACHINE. Writes go through RecordedKey objects carrying the caller's recorder,
 * while plain RegistryKey objects just read what was there before. A foreign handler or CD command
 * that could be read is kept beside its replacement. Failures are not reported: a key that cannot
 * be opened or created is passed over.
 */
#include "install/FileAssociations.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/ChangeRecorder.h"
#include "core/RegistryKey.h"
#include "core/RunProgram.h"
#include "install/InstallText.h"
#include "install/RegistryNames.h"
#include "lang/Keys.h"
#include "install/InstallChoices.h"

namespace {

// ProgID values, extension names and previous handlers are composed in
// buffers of this size, and audio CD commands in the larger one; a text
// that does not fit is not written cut, since a cut name or command names
// another program.
constexpr size_t NameCapacity = 260;
constexpr size_t CommandCapacity = 1024;

// The comparison is strict to leave room for a terminating NUL: with a capacity of 260, a text of
// 259 characters fits and one of 260 does not.
bool fits(const std::string& text, size_t capacity) {
    return text.size() < capacity;
}

// REG_SZ without a terminating NUL: the shell reads these at their length.
void setText(const RecordedKey& key, const char* name,
             const std::string& text) {
    key.setStringBytes(name, text.data(), static_cast<DWORD>(text.size()));
}

// Sets the unnamed value of the key at `path` below `parent`. The path may span levels, as in a
// verb followed by its command key. When the key cannot be created the text is dropped and the
// caller carries on.
void setDefault(ChangeRecorder* recorder, const RecordedKey& parent,
                const char* path, const std::string& text) {
    RecordedKey key(recorder);
    if (key.create(parent, path) != ERROR_SUCCESS) return;
    setText(key, nullptr, text);
}

std::string openCommand(const char* playerPath) {
    return quotedCommand(playerPath, OpenCommandArgument);
}

void writeProgId(ChangeRecorder* recorder, const char* progId,
                 const char* typeName, const char* iconIndex,
                 const char* playerPath, bool withOpenVerb) {
    const std::string command = openCommand(playerPath);
    std::string icon = playerPath;
    icon += iconIndex;
    // Both texts are checked before the first key is created, so a player path that is too long
    // leaves the ProgID as it was instead of half written.
    if (!fits(command, NameCapacity) || !fits(icon, NameCapacity)) return;
    RecordedKey key(recorder);
    if (key.create(HKEY_CLASSES_ROOT, progId) != ERROR_SUCCESS) return;
    setText(key, nullptr, typeName);
    setDefault(recorder, key, RegKeyDefaultIcon, icon);
    RecordedKey shell(recorder);
    if (shell.create(key, RegKeyShell) != ERROR_SUCCESS) return;
    // Verbs are written anew, so that nothing of an older layout under
    // them survives.
    shell.deleteTree(RegVerbPlay);
    const std::string playCommand =
        std::string(RegVerbPlay) + "\\" + RegKeyCommand;
    // The shell key's unnamed value names the verb a double-click runs. With the open verb, both
    // verbs get the same command and open is the default; without it, play is.
    if (withOpenVerb) {
        setDefault(recorder, shell, playCommand.c_str(), command);
        shell.deleteTree(RegVerbOpen);
        setText(shell, nullptr, RegVerbOpen);
        const std::string openPath =
            std::string(RegVerbOpen) + "\\" + RegKeyCommand;
        setDefault(recorder, shell, openPath.c_str(), command);
    } else {
        setText(shell, nullptr, RegVerbPlay);
        setDefault(recorder, shell, playCommand.c_str(), command);
    }
}

bool equalsIgnoringCase(const char* a, const char* b) {
    return lstrcmpiA(a, b) == 0;
}

// Includes the skin ProgID, which isRegisteredHere leaves out: a handler that is already the
// player's must not be saved as a foreign one, whoever registered it.
bool isPlayerProgId(const char* name) {
    return equalsIgnoringCase(name, ProgIdFile) ||
           equalsIgnoringCase(name, ProgIdPlayList) ||
           equalsIgnoringCase(name, ProgIdSkin);
}

// The ProgIDs registerProgIds writes.
bool isRegisteredHere(const char* progId) {
    // Compares addresses, not text, so it is meant for pointers that progIdFor returned. A ProgID
    // read from the registry needs isPlayerProgId instead.
    return progId == ProgIdFile || progId == ProgIdPlayList;
}

// Expects the name with its dot, as the extension tables spell it. A name that is neither a
// playlist nor the skin extension falls through to ProgIdFile.
const char* progIdFor(const char* name) {
    for (const char* playList : PlayListProgIdExtensions)
        if (equalsIgnoringCase(name, playList)) return ProgIdPlayList;
    if (equalsIgnoringCase(name, SkinExtension)) return ProgIdSkin;
    return ProgIdFile;
}

// The extension's foreign handler: a REG_SZ default value that names none
// of the player's ProgIDs and fits the handler buffer whole.
bool previousHandler(const std::string& keyName, std::string* handler) {
    RegistryKey key;
    if (key.open(HKEY_CLASSES_ROOT, keyName.c_str()) != ERROR_SUCCESS)
        return false;
    char value[NameCapacity];
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    // A missing default value, one larger than the buffer or one of another type counts as no
    // previous handler.
    if (key.queryValue(nullptr, value, &size, &type) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Taken at its stored length, with or without a NUL of its own.
    std::string text(value, size);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    // Cuts at an embedded NUL, so that the length checked next is that of the text other code
    // would see.
    text.resize(std::strlen(text.c_str()));
    // A value that fills all 260 bytes without a NUL is refused here; 259 characters plus a NUL
    // pass.
    if (!fits(text, NameCapacity) || isPlayerProgId(text.c_str())) return false;
    *handler = text;
    return true;
}

// One row of the table below. `extensions` ends with a null pointer, which is what stops the loops
// over it.
struct ExtensionGroup {
    uint32_t bit;  // 0: always
    const char* const* extensions;
};

// The extensions of each fileTypeMask bit.
constexpr const char* SafExtensions[] = {".saf", nullptr};
constexpr const char* MpegExtensions[] = {".mp3", ".mp2", ".mp1", nullptr};
constexpr const char* WavExtensions[] = {".wav", nullptr};
constexpr const char* OggExtensions[] = {".ogg", nullptr};
constexpr const char* ModuleExtensions[] = {".mod", ".xm",  ".it",
                                            ".s3m", ".669", nullptr};
constexpr const char* CdTrackExtensions[] = {".cda", nullptr};
constexpr const char* WmaExtensions[] = {".wma", ".wax", nullptr};
constexpr const char* PlaylistExtensions[] = {".pls", ".m3u", nullptr};
constexpr const char* SkinExtensions[] = {SkinExtension, nullptr};
// An empty list: registerFileTypes handles this row by its bit, and registerCapabilities finds no
// extension to write for it.
constexpr const char* AutoplayMarker[] = {nullptr};

// In the order they are handled; the audio CD command has no extension.
constexpr ExtensionGroup Groups[] = {
    {FileTypeSaf, SafExtensions},
    {FileTypeMpeg, MpegExtensions},
    {FileTypeWav, WavExtensions},
    {FileTypeOgg, OggExtensions},
    {FileTypeModule, ModuleExtensions},
    {FileTypeCdTrack, CdTrackExtensions},
    {FileTypeAutoplay, AutoplayMarker},
    {FileTypeWma, WmaExtensions},
    {FileTypePlaylist, PlaylistExtensions},
    {0, SkinExtensions},
};

}  // namespace

void registerProgIds(const char* playerPath, const LanguageCatalog* catalog,
                     ChangeRecorder* recorder) {
    writeProgId(recorder, ProgIdFile, catalogText(catalog, KeyFileTypeName),
                IconIndexFile, playerPath, true);
    writeProgId(recorder, ProgIdPlayList,
                catalogText(catalog, KeyPlaylistTypeName), IconIndexPlayList,
                playerPath, false);
}

void associateExtension(const char* extension, ChangeRecorder* recorder) {
    // Accepts both spellings: "mp3" and ".mp3" give the key ".mp3".
    std::string keyName = extension[0] == '.' ? "" : ".";
    keyName += extension;
    if (!fits(keyName, NameCapacity)) return;
    std::string handler;
    // Must be read before the default value is overwritten below. On a repeated installation the
    // default already names the player, so this is false and the handler saved the first time is
    // kept.
    bool foreign = previousHandler(keyName, &handler);
    RecordedKey key(recorder);
    if (key.create(HKEY_CLASSES_ROOT, keyName.c_str()) != ERROR_SUCCESS) return;
    if (foreign) setText(key, RegValueOldHandler, handler);
    const char* progId = progIdFor(keyName.c_str());
    setText(key, nullptr, progId);
    // The skins' ProgID is the player's to register, not this setup's.
    if (!isRegisteredHere(progId)) return;
    RecordedKey openWith(recorder);
    // The value's name carries the ProgID; it needs no data, hence REG_NONE and size 0.
    if (openWith.create(key, RegKeyOpenWithProgIds) == ERROR_SUCCESS)
        openWith.setValue(progId, REG_NONE, nullptr, 0);
}

void registerCdAutoplay(const char* playerPath, ChangeRecorder* recorder) {
    const std::string command = quotedCommand(playerPath, CdInsertArguments);
    if (!fits(command, CommandCapacity)) return;
    RecordedKey audioCd(recorder);
    // Opened, not created: where the system has no such key, no CD command is registered.
    if (audioCd.open(HKEY_CLASSES_ROOT, RegKeyAudioCd) != ERROR_SUCCESS) return;
    RegistryKey current;
    if (current.open(audioCd.get(), RegKeyAudioCdCommand) == ERROR_SUCCESS) {
        char value[CommandCapacity];
        // Up to 1023 bytes are read, the longest command that passes the check above, so one
        // written here earlier is read back whole.
        DWORD size = sizeof value - 1;
        if (current.queryValue(nullptr, value, &size) == ERROR_SUCCESS) {
            std::string previous(value, size);
            previous.resize(std::strlen(previous.c_str()));
            // The search runs on a lower-case copy, while the command is saved in its own
            // spelling. One that already names the player is not saved, which keeps an older saved
            // command from being replaced by the player's own.
            std::string lower = previous;
            CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
            if (lower.find(PlayerExecutableLower) == std::string::npos)
                setDefault(recorder, audioCd, RegKeyAudioCdOldCommand,
                           previous);
        }
    }
    setDefault(recorder, audioCd, RegKeyAudioCdCommand, command);
}

// With a mask of 0 the ProgIDs and capabilities are still written, and the skin extension is still
// associated, since its row has bit 0.
void registerFileTypes(uint32_t fileTypeMask, const char* playerPath,
                       const LanguageCatalog* catalog,
                       ChangeRecorder* recorder) {
    registerProgIds(playerPath, catalog, recorder);
    for (const ExtensionGroup& group : Groups) {
        if (group.bit != 0 && (fileTypeMask & group.bit) == 0) continue;
        if (group.bit == FileTypeAutoplay) {
            registerCdAutoplay(playerPath, recorder);
            continue;
        }
        for (const char* const* name = group.extensions; *name != nullptr;
             ++name)
            associateExtension(*name, recorder);
    }
    registerCapabilities(playerPath, fileTypeMask, recorder);
}

void registerCapabilities(const char* playerPath, uint32_t fileTypeMask,
                          ChangeRecorder* recorder) {
    std::string icon = playerPath;
    icon += DisplayIconIndex;
    if (!fits(icon, NameCapacity)) return;
    RecordedKey capabilities(recorder);
    if (capabilities.create(HKEY_LOCAL_MACHINE, RegKeyCapabilities) !=
        ERROR_SUCCESS)
        return;
    // Read by the settings app and other programs: REG_SZ with the NUL.
    const RegistryText withNul = RegistryText::WithTerminator;
    capabilities.setString(RegValueApplicationName, ApplicationName, withNul);
    capabilities.setString(RegValueApplicationDescription,
                           ApplicationDescription, withNul);
    capabilities.setString(RegValueApplicationIcon, icon.c_str(), withNul);
    RecordedKey associations(recorder);
    if (associations.create(capabilities, RegKeyCapabilityFileAssociations) ==
        ERROR_SUCCESS)
        for (const ExtensionGroup& group : Groups) {
            if (group.bit != 0 && (fileTypeMask & group.bit) == 0) continue;
            for (const char* const* name = group.extensions; *name != nullptr;
                 ++name) {
                const char* progId = progIdFor(*name);
                // Leaves out the skin extension, whose ProgID is not written here, so the
                // capability list does not point at a ProgID this setup did not register.
                if (isRegisteredHere(progId))
                    associations.setString(*name, progId, withNul);
            }
        }
    RecordedKey registered(recorder);
    // Written last: this value holds the path of the capabilities key, through which Windows finds
    // it. The early returns above leave no such pointer behind.
    if (registered.create(HKEY_LOCAL_MACHINE, RegKeyRegisteredApplications) ==
        ERROR_SUCCESS)
        registered.setString(RegisteredApplicationName, RegKeyCapabilities,
                             withNul);
}
