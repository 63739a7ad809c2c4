#pragma once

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
// uninstall entry. Every failure is passed over.
void registerInstallation(const char* installDir, const char* languageChoice,
                          const InstallOptions* options,
                          ChangeRecorder* recorder = nullptr);
