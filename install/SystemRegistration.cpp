#include "install/SystemRegistration.h"

#include <windows.h>

#include <string>

#include "core/PathJoin.h"
#include "core/ChangeRecorder.h"
#include "install/PayloadNames.h"
#include "install/RegistryNames.h"
#include "settings/InstallOptions.h"
#include "settings/RegistryNames.h"

namespace {

// A program path as one quoted word: Windows then starts that very file,
// never a shorter prefix of a path with spaces.
std::string quotedProgram(const char* installDir, const char* program) {
    return "\"" + joinPath(installDir, program) + "\"";
}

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
    preferences.setString(RegValueWindowState, RegValueWindowStateFirstRun,
                          RegistryText::WithoutTerminator);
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

void writeUninstallEntry(const char* installDir, ChangeRecorder* recorder) {
    RecordedKey uninstall(recorder);
    if (uninstall.create(HKEY_LOCAL_MACHINE, RegKeyUninstall) != ERROR_SUCCESS)
        return;
    uninstall.setString(RegValueDisplayName, UninstallDisplayName,
                        RegistryText::WithoutTerminator);
    uninstall.setString(RegValueUninstallString,
                        quotedProgram(installDir, UninstallExecutable).c_str(),
                        RegistryText::WithoutTerminator);
}

}  // namespace

void registerQuickStart(const char* installDir, ChangeRecorder* recorder) {
    RecordedKey run(recorder);
    if (run.create(HKEY_CURRENT_USER, RegKeyRun) != ERROR_SUCCESS) return;
    std::string command =
        quotedProgram(installDir, QuickStartExecutable) + QuickStartSwitch;
    run.setString(RegValueQuickStart, command.c_str(),
                  RegistryText::WithoutTerminator);
}

void registerInstallation(const char* installDir, const char* languageChoice,
                          const InstallOptions* options,
                          ChangeRecorder* recorder) {
    createKey(RegKeyVendor, recorder);
    createKey(RegKeyProduct, recorder);
    writePreferences(installDir, languageChoice, options, recorder);
    registerQuickStart(installDir, recorder);
    writeUninstallEntry(installDir, recorder);
}
