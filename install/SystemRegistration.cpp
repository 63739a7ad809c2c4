/*
 * Writes an installation's registry entries and reads back the version an earlier one left.
 * registerInstallation calls the writers in turn, from the general keys and preferences to the
 * log-on entry and the uninstall entry. Each opens its key through a RecordedKey tied to the
 * caller's recorder and does nothing more if that fails, so the later writers still run. The
 * uninstall entry lies under HKEY_LOCAL_MACHINE, where installedVersion looks for it; the other
 * keys opened here are the current user's.
 */
#include "install/SystemRegistration.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "LyrentaVersion.h"
#include "core/PathJoin.h"
#include "core/ChangeRecorder.h"
#include "core/RegistryKey.h"
#include "core/RunProgram.h"
#include "install/PayloadNames.h"
#include "install/RegistryNames.h"
#include "settings/InstallOptions.h"
#include "settings/RegistryNames.h"

namespace {

// Makes the key without writing a value; the outcome is not reported, and the callers go on either
// way.
void createKey(const char* path, ChangeRecorder* recorder) {
    RecordedKey key(recorder);
    key.create(HKEY_CURRENT_USER, path);
}

void writePreferences(const char* installDir, const char* languageChoice,
                      const InstallOptions* options, ChangeRecorder* recorder) {
    RecordedKey preferences(recorder);
    if (preferences.create(HKEY_CURRENT_USER, RegKeyPreferencesPath) !=
        ERROR_SUCCESS)
        return;
    preferences.setString(RegValueLyrentaPath, installDir,
                          RegistryText::WithTerminator);
    // The one text here stored without its NUL: whoever reads the raw data must end the string
    // itself.
    preferences.setString(RegValueWindowState, RegValueWindowStateFirstRun,
                          RegistryText::WithoutTerminator);
    // A null choice is written as an empty text, not skipped, so the language of an earlier
    // installation does not stay behind.
    preferences.setString(RegValueLanguage,
                          languageChoice != nullptr ? languageChoice : "",
                          RegistryText::WithTerminator);
    preferences.setString(RegValueWaoNumBuffers, WaoNumBuffersFirstRun,
                          RegistryText::WithTerminator);
    preferences.setString(RegValueLoadPlaylist, LoadPlaylistFirstRun,
                          RegistryText::WithTerminator);
    // The install options' values replace the ones just written.
    if (options != nullptr)
        options->writePlayerPreferences(preferences, installDir);
}

// Today as Windows lists installations: yyyymmdd, local time.
void installDate(char (&text)[16]) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    // The padding keeps the width fixed: month 3 and day 5 give "0305". A four-digit year makes
    // eight characters and the NUL, well within the 16.
    std::snprintf(text, sizeof text, "%04u%02u%02u", unsigned(now.wYear),
                  unsigned(now.wMonth), unsigned(now.wDay));
}

// Whole KiB, rounded up, as Apps & features shows sizes.
DWORD kibibytes(uint64_t bytes) {
    // Adding 1023 first rounds up: 1 byte gives 1, 1024 bytes give 1, 1025 bytes give 2, and 0
    // stays 0.
    const uint64_t kib = (bytes + 1023) / 1024;
    // Capped, since the cast alone would keep just the low 32 bits: exactly 4 TiB is 2^32 KiB and
    // would turn into 0.
    return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(kib);
}

// Every text here is read by Explorer and other programs, which expect
// REG_SZ data with its terminating NUL.
void writeUninstallEntry(const char* installDir, uint64_t installedBytes,
                         ChangeRecorder* recorder) {
    RecordedKey uninstall(recorder);
    // Creating a key here normally needs administrator rights. Without them the entry is left out,
    // while the user's own keys may already be written.
    if (uninstall.create(HKEY_LOCAL_MACHINE, RegKeyUninstall) != ERROR_SUCCESS)
        return;
    const std::string uninstaller = joinPath(installDir, UninstallExecutable);
    const std::string command = quotedCommand(uninstaller, "");
    const std::string quietCommand =
        quotedCommand(uninstaller, QuietUninstallSwitch);
    const std::string icon =
        joinPath(installDir, PlayerExecutable) + DisplayIconIndex;
    char date[16];
    installDate(date);
    // The table holds bare pointers into the strings and the date above, so these must stay alive
    // and unchanged until the loop has run.
    const char* const texts[][2] = {
        {RegValueDisplayName, UninstallDisplayName},
        {RegValueUninstallString, command.c_str()},
        {RegValueQuietUninstallString, quietCommand.c_str()},
        {RegValueDisplayIcon, icon.c_str()},
        {RegValueDisplayVersion, LYRENTA_VERSION_TEXT},
        {RegValuePublisher, UninstallPublisher},
        {RegValueInstallLocation, installDir},
        {RegValueInstallDate, date},
        {RegValueUrlInfoAbout, InstallOptions::redirectBase()},
    };
    for (const auto& text : texts)
        uninstall.setString(text[0], text[1], RegistryText::WithTerminator);
    // Written even for the default of 0 bytes, as 0.
    uninstall.setDword(RegValueEstimatedSize, kibibytes(installedBytes));
    // These two tell Windows to offer no Change or Repair for the entry, only its removal.
    uninstall.setDword(RegValueNoModify, 1);
    uninstall.setDword(RegValueNoRepair, 1);
}

}  // namespace

// Also called by registerInstallation. The value name is fixed, so a second call replaces the
// command instead of adding another.
void registerQuickStart(const char* installDir, ChangeRecorder* recorder) {
    RecordedKey run(recorder);
    if (run.create(HKEY_CURRENT_USER, RegKeyRun) != ERROR_SUCCESS) return;
    const std::string command = quotedCommand(
        joinPath(installDir, QuickStartExecutable), QuickStartSwitch);
    // Read by Windows at log-on: REG_SZ with its NUL.
    run.setString(RegValueQuickStart, command.c_str(),
                  RegistryText::WithTerminator);
}

void registerInstallation(const char* installDir, const char* languageChoice,
                          const InstallOptions* options,
                          uint64_t installedBytes, ChangeRecorder* recorder) {
    // The uninstall entry comes last: until it is written, installedVersion still answers for the
    // earlier installation, or with an empty text if there was none.
    createKey(RegKeyVendor, recorder);
    createKey(RegKeyProduct, recorder);
    writePreferences(installDir, languageChoice, options, recorder);
    registerQuickStart(installDir, recorder);
    writeUninstallEntry(installDir, installedBytes, recorder);
}

std::string installedVersion() {
    RegistryKey uninstall;
    // Only the right to read values is asked for, so this does not need the rights that writing
    // the entry does.
    if (uninstall.open(HKEY_LOCAL_MACHINE, RegKeyUninstall, KEY_QUERY_VALUE) !=
        ERROR_SUCCESS)
        return std::string();
    std::string bytes;
    DWORD type = REG_NONE;
    // The type is looked at only after a successful query. Data of another type, REG_EXPAND_SZ
    // included, counts as no version.
    if (uninstall.queryBytes(RegValueDisplayVersion, &bytes, &type) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    // Going through c_str() drops the stored terminator: the four bytes of "1.2" with its NUL
    // become a text of length 3, which compares equal to a plain "1.2".
    return std::string(bytes.c_str());  // up to a stored NUL
}
