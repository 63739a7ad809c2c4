#pragma once

#include <cstdint>
#include <string>

class ChangeRecorder;
class InstallOptions;

// Every key created and value written goes to `recorder` (may be null) as
// it is made.

// The log-on entry that starts the quick-start program of `installDir`.
void registerQuickStart(const char* installDir,
                        ChangeRecorder* recorder = nullptr);

// The worker's registry stage: the player's preference key with the
// installation directory, the language and the first-run preferences, the
// install options' preferences over them, the log-on entry and the
// uninstall entry with what Apps & features shows (the product version,
// the publisher, the size of `installedBytes`, today's date). Every failure
// is passed over.
void registerInstallation(const char* installDir, const char* languageChoice,
                          const InstallOptions* options,
                          uint64_t installedBytes = 0,
                          ChangeRecorder* recorder = nullptr);

// The version the uninstall entry names ("DisplayVersion"), or "" when
// there is no entry or it names none (an installation before versions were
// recorded).
std::string installedVersion();
