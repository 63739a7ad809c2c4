/*
 * Carries out the installation without a window and applies the command-line switches for both
 * ways of installing. A destination, from "/D=" or from the record, passes through
 * acceptDestination, which is the one place here that writes the folder into the choices.
 * applySetupSwitches has to run before runUnattendedInstall, because the latter reads the language
 * and folder it leaves behind. The two message box classes share one log line format, so a box
 * reads the same in the log whether or not it was shown.
 */
#include "setup/UnattendedInstall.h"

#include <cstring>
#include <string>

#include "core/MessageBoxes.h"
#include "core/SystemLibrary.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallChoices.h"
#include "install/InstallLog.h"
#include "install/InstallWorker.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "lang/LanguageSelection.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "settings/ProfileStore.h"
#include "ui/WizardNames.h"

namespace {

constexpr char SwitchesCaption[] = "Lyrenta Setup";
// The exit codes named at the end repeat UnattendedExitCode and have to change with it.
// runUnattendedInstall itself returns 0, 1 or 3010, not 2.
constexpr char SwitchesText[] =
    "Lyrenta Setup installs the Lyrenta media player.\n\n"
    "/S\tinstall without showing any window\n"
    "/D=DIR\tthe installation folder; the last switch, may contain spaces\n"
    "/LANG=NAME\tthe installation language (as on the language page)\n"
    "/LOG=FILE\twrite a log of what the installation does\n"
    "/skipfinal\tend on the progress page, without the finish page\n"
    "/?\tthis list\n\n"
    "Exit codes with /S: 0 installed, 1 failed (see the log), 2 the setup "
    "is damaged, 3010 installed but a restart is needed.";

// Gives the end of a sentence that acceptDestination begins, as in: the destination "C:\" is the
// root of a drive or a share. DestinationAccepted is handled before the call, so the default
// covers the remaining refusals.
const char* destinationFault(int rule) {
    switch (rule) {
    case DestinationNotFull:
        return "is not a full path (a drive and its root, or a network share)";
    case DestinationIsRoot: return "is the root of a drive or a share";
    case DestinationTooLong:
        return "is longer than an installation folder may be";
    default: return "cannot name a folder";
    }
}

// The mask drops icon and default-button flags before comparing: MB_YESNO | MB_ICONQUESTION is
// 0x24, and 0x24 & 0x0F leaves 4, which is MB_YESNO.
bool isQuestion(UINT type) {
    return (type & MB_TYPEMASK) == MB_YESNO ||
           (type & MB_TYPEMASK) == MB_YESNOCANCEL;
}

// A null caption or text is left out, since appending a null pointer to a std::string is
// undefined.
std::string boxLine(const char* text, const char* caption) {
    std::string line = "message: ";
    if (caption) line += caption;
    line += ": ";
    if (text) line += text;
    return line;
}

}  // namespace

int UnattendedMessageBoxes::show(HWND owner, const char* text,
                                 const char* caption, UINT type) {
    const bool question = isQuestion(type);
    std::string line = boxLine(text, caption);
    if (question) line += " (answered No)";
    logInstallStep(log_, line);
    return question ? IDNO : IDOK;
}

int LoggedMessageBoxes::show(HWND owner, const char* text, const char* caption,
                             UINT type) {
    // Logged before the box opens, so the log already holds the message while the box waits for an
    // answer.
    logInstallStep(log_, boxLine(text, caption));
    const int answer = shown_.show(owner, text, caption, type);
    if (isQuestion(type))
        logInstallStep(log_, answer == IDYES ? "answered Yes" : "answered No");
    return answer;
}

bool applySetupSwitches(const SetupSwitches& switches, InstallChoices& choices,
                        const SetupContext& context) {
    if (!switches.language.empty() && context.catalog != nullptr) {
        // As the language page does: the choice is kept even when the
        // package cannot load it, and the texts then stay as they were.
        setLanguageChoice(switches.language.c_str());
        // A non-zero result means the language could not be selected; this is logged but does not
        // make the function fail.
        if (context.catalog->selectLanguage(languageChoice) != 0) {
            std::string line = "language ";
            line += switches.language;
            line += " is not in the package: the texts stay in ";
            line += context.catalog->currentLanguageName();
            logInstallStep(context.install.log, line);
        }
    }
    // Without "/D=" the folder already in the choices stays, unchecked here; runUnattendedInstall
    // checks it later.
    if (!switches.hasDestination) return true;
    return acceptDestination(switches.destination.c_str(), choices,
                             context.install.log);
}

bool acceptDestination(const char* typed, InstallChoices& choices,
                       InstallLog* log) {
    std::string canonical;
    const int rule = canonicalDestination(typed, &canonical);
    if (rule != DestinationAccepted) {
        std::string line = "the destination \"";
        line += typed;
        line += "\" ";
        line += destinationFault(rule);
        logInstallStep(log, line);
        return false;
    }
    // Logged only when the accepted path differs from the typed one, so the log explains why files
    // land under another spelling.
    if (canonical != typed) {
        std::string line = "the destination \"";
        line += typed;
        line += "\" is the folder ";
        line += canonical;
        logInstallStep(log, line);
    }
    // Relies on DestinationAccepted meaning that the path and its NUL fit installDir, as no length
    // is checked here. For C:\Lyrenta, 10 characters, 11 bytes are copied.
    std::memcpy(choices.installDir, canonical.c_str(), canonical.size() + 1);
    return true;
}

int runUnattendedInstall(InstallChoices& choices, const SetupContext& context) {
    // The stored folder of an earlier installation obeys the rule as "/D="
    // does: a drive's root or a relative folder is never installed into.
    const std::string stored = choices.installDir;
    // Takes the copy, so the text being checked does not lie in the buffer that acceptDestination
    // overwrites.
    if (!acceptDestination(stored.c_str(), choices, context.install.log)) {
        logInstallStep(context.install.log, "result: failed (exit code 1)");
        return UnattendedFailed;
    }
    InstallEnvironment environment;
    environment.choices = &choices;
    environment.options = context.options;
    environment.catalog = context.catalog;
    environment.package = context.package;
    environment.languageChoice = languageChoice;
    environment.saveConnection = false;
    // No one is there to press Retry: a failed run leaves nothing behind.
    environment.rollBackOnFailure = true;
    // Hands over the address of the profile's own list, so context.profile must not be null and
    // must outlive the worker.
    environment.keysMadeAtStartup = &context.profile->createdKeys();
    environment.services = context.install;
    InstallLog* log = context.install.log;
    // Run on this thread: nothing else needs it while the stages run.
    InstallWorker worker(environment);
    // Blocks until the stages end; any non-zero result becomes exit code 1, and the notice and
    // restart check below are skipped.
    if (worker.run() != 0) {
        logInstallStep(log, "result: failed (exit code 1)");
        return UnattendedFailed;
    }
    // The finish page's notice, for the log: the audio runtime's library
    // loads only once the computer has restarted.
    if (optionIsYes(context.options, OptionsAttrWma)) {
        // Loading the library is only a probe. A failure adds the notice but leaves the exit code
        // alone; that depends on OptionsAttrReboot below.
        SystemLibrary runtime(WmaRuntimeLibrary);
        if (!runtime.loaded())
            context.install.boxes->show(
                nullptr, catalogText(context.catalog, KeyScreen8WmaInstalled),
                catalogText(context.catalog, KeyInstallerCaption),
                MB_OK | MB_ICONINFORMATION);
    }
    if (optionIsYes(context.options, OptionsAttrReboot)) {
        logInstallStep(log,
                       "result: installed; a restart is needed (exit code "
                       "3010)");
        return UnattendedRestartNeeded;
    }
    logInstallStep(log, "result: installed (exit code 0)");
    return UnattendedInstalled;
}

void showSwitchesHelp(MessageBoxes& boxes) {
    boxes.show(nullptr, SwitchesText, SwitchesCaption,
               MB_OK | MB_ICONINFORMATION);
}
