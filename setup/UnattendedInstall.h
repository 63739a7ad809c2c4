#pragma once

#include "core/CommandLine.h"
#include "core/MessageBoxes.h"

class InstallLog;
struct InstallChoices;
struct SetupContext;

// Exit codes of an unattended installation ("/S"). The wizard's own exit
// code stays 0.
enum UnattendedExitCode : int {
    UnattendedInstalled = 0,
    UnattendedFailed = 1,            // the reason is in the log
    UnattendedDamaged = 2,           // the setup's package is damaged
    UnattendedRestartNeeded = 3010,  // installed; the options ask a restart
};

// Installs without showing any window: the wizard's stages with the
// record's defaults as start-up left them (and "/D=", "/LANG=" applied),
// the player's stored connection settings kept. The context's boxes are
// UnattendedMessageBoxes: where the wizard would ask (a read-only file in
// the way) the answer is No, and every box goes to the log. The
// finishing actions do not run: the player is not started and the computer is
// never restarted (the exit code says when a restart is needed).
int runUnattendedInstall(InstallChoices& choices, const SetupContext& context);

// For an unattended run: every box is written to the install log and
// answered without being shown (No to a question, OK otherwise).
class UnattendedMessageBoxes : public MessageBoxes {
public:
    explicit UnattendedMessageBoxes(InstallLog* log) : log_(log) {}
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override;

private:
    InstallLog* log_;
};

// For the wizard with "/LOG=": every box is written to the install log,
// then shown by `shown` as before.
class LoggedMessageBoxes : public MessageBoxes {
public:
    LoggedMessageBoxes(MessageBoxes& shown, InstallLog* log)
        : shown_(shown), log_(log) {}
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override;

private:
    MessageBoxes& shown_;
    InstallLog* log_;
};

// The box that lists the switches ("/?").
void showSwitchesHelp(MessageBoxes& boxes);

// What "/D=" and "/LANG=" change in the record and the language, for the
// wizard and the unattended installation alike. False when the
// destination does not fit the record (it is then left unchanged: a cut
// path would name another folder).
bool applySetupSwitches(const SetupSwitches& switches, InstallChoices& choices,
                        const SetupContext& context);
