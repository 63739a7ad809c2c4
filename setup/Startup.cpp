#include "setup/Startup.h"

#include <cstring>
#include <new>
#include <string>

#include "core/CommandLine.h"
#include "core/DebugTrace.h"
#include "core/MessageBoxes.h"
#include "core/TextString.h"
#include "install/InstallFolders.h"
#include "install/InstallLog.h"
#include "install/InstallWorker.h"
#include "lang/Keys.h"
#include "lang/LanguageSelection.h"
#include "lang/PackageLanguageCatalog.h"
#include "package/EmbeddedPackage.h"
#include "package/PackageArchive.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "settings/PlayerProfileReader.h"
#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"
#include "ui/CommonControls.h"
#include "ui/FlatButton.h"
#include "install/InstallChoices.h"
#include "core/RegistryValue.h"
#include "ui/SetupContext.h"
#include "ui/Shell.h"
#include "setup/SingleInstance.h"
#include "setup/StartupTexts.h"
#include "setup/UnattendedInstall.h"
#include "ui/WizardFrame.h"
#include "ui/WizardNames.h"

namespace {

bool containsIgnoringCase(const char* text, const char* pattern) {
    const size_t patternLength = std::strlen(pattern);
    for (; *text != '\0'; ++text) {
        size_t matched = 0;
        while (matched < patternLength && text[matched] != '\0' &&
               asciiLower(text[matched]) == asciiLower(pattern[matched]))
            ++matched;
        if (matched == patternLength) return true;
    }
    return patternLength == 0;
}

// The last error of the failed call, for the trace.
std::string withLastError(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) +
           ")";
}

void showFrameFailure(const SetupContext& context) {
    context.install.boxes->show(nullptr,
                                catalogText(context.catalog, KeyErrorInit),
                                catalogText(context.catalog, KeyErrorFatal),
                                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

bool decideSkipFinalPage(const char* commandLine,
                         const PackageArchive& package) {
    if (containsIgnoringCase(commandLine, SwitchSkipFinal)) return true;
    return package.entryExists(EntryPostInstall);
}

void computeDefaultInstallDir(char* path, size_t capacity) {
    char folder[MAX_PATH + 1] = {};
    bool found = shell().programFilesFolder(folder);
    if (!found) {
        // One byte more than the value may fill, so the text always ends.
        std::memset(folder, 0, sizeof folder);
        found = readRegistryValue(RegProgramFilesDirValue, folder, MAX_PATH,
                                  nullptr, HKEY_LOCAL_MACHINE,
                                  REG_SZ) == RegistryValueRead;
    }
    // Not joinPath: the suffix carries its own backslash and is appended as
    // it stands; the system's Program Files folder never ends in one.
    const std::string directory =
        found ? std::string(folder) + InstallDirSuffix : InstallDirFallback;
    path[0] = '\0';
    std::strncat(path, directory.c_str(), capacity - 1);
}

void setChoiceDefaults(InstallChoices& choices, const InstallOptions& options,
                       ProfileStore& profile) {
    std::memset(static_cast<void*>(&choices), 0, sizeof choices);

    char computed[MAX_PATH];
    computeDefaultInstallDir(computed, sizeof computed);
    // An earlier installation's directory wins over the computed one.
    profile.readString(IniSectionPreferences, RegValueLyrentaPath, computed,
                       choices.installDir, sizeof choices.installDir,
                       IniPlayerFile);

    choices.fileTypeMask = DefaultFileTypeMask;
    if (options.isYes(OptionsAttrSaf)) choices.fileTypeMask |= FileTypeSaf;
    if (options.isYes(OptionsAttrWma)) choices.fileTypeMask |= FileTypeWma;
    choices.finished = false;
    choices.shortcutMask = DefaultShortcutMask;
    choices.showInfo = false;
    // Offered by the finish page only where it applies.
    choices.openDefaultApps = true;
    choices.connection.ConnectionType = 0;
    choices.connection.UseWebProxy = 0;
    choices.runPlayer = !skipFinalPage;
    choices.connection.WebProxyPort = DefaultProxyPort;
}

int runMessageLoop() {
    MSG message;
    // GetMessage answers -1 on a broken call; that ends the loop too.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (routeWizardDialogKey(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

namespace {

int runSetup(HINSTANCE instance, const char* commandLine,
             const SetupSwitches& switches, const InstallServices& services) {
    if (!claimInstallation()) {
        // Another copy is installing; it was brought to the front.
        if (!switches.silent) return 0;
        logInstallStep(services.log,
                       "another copy of the setup is running: exit code 1");
        return UnattendedFailed;
    }
    if (!openEmbeddedPackage()) {
        // One box for every cause; the trace names the check that failed.
        debugTrace(services.trace,
                   std::string("package refused: ") + embeddedPackageFault());
        if (switches.silent) {
            logInstallStep(services.log,
                           std::string("the setup's package is damaged (") +
                               embeddedPackageFault() + "): exit code 2");
            return UnattendedDamaged;
        }
        services.boxes->show(nullptr, CorruptPackageText, CorruptPackageCaption,
                             MB_OK);
        return 0;
    }
    logInstallStep(services.log, "package verified");
    return runWizard(instance, commandLine, *embeddedArchive(), services,
                     switches);
}

}  // namespace

int runStartup(HINSTANCE instance, const char* commandLine) {
    const SetupSwitches switches = parseSetupSwitches(commandLine);
    // The system's own, made once here and handed down.
    SystemMessageBoxes systemBoxes;
    if (switches.showHelp) {
        showSwitchesHelp(systemBoxes);
        return 0;
    }
    SystemInstallFolders systemFolders;
    SystemTrace systemTrace;
    InstallLog log;
    if (!switches.logFile.empty()) {
        // An administrator who asked for a log and gets none would not know
        // what happened: an unattended run stops before changing anything.
        if (!log.open(switches.logFile.c_str()) && switches.silent)
            return UnattendedFailed;
        log.write(std::string("setup started: ") + commandLine);
    }
    UnattendedMessageBoxes unattendedBoxes(&log);
    LoggedMessageBoxes loggedBoxes(systemBoxes, &log);
    InstallServices services;
    services.folders = &systemFolders;
    services.trace = &systemTrace;
    services.log = log.isOpen() ? &log : nullptr;
    if (switches.silent)
        services.boxes = &unattendedBoxes;
    else if (log.isOpen())
        services.boxes = &loggedBoxes;
    else
        services.boxes = &systemBoxes;
    return runSetup(instance, commandLine, switches, services);
}

int runWizard(HINSTANCE instance, const char* commandLine,
              PackageArchive& package, const InstallServices& services,
              const SetupSwitches& switches) {
    skipFinalPage = decideSkipFinalPage(commandLine, package);

    // These live until the process ends; nothing is torn down at exit.
    auto* options = new (std::nothrow) InstallOptions(package);
    auto* catalog =
        new (std::nothrow) PackageLanguageCatalog(package, *services.boxes);
    if (options == nullptr || catalog == nullptr) {
        debugTrace(services.trace,
                   "out of memory for the install options or the catalogue");
        return 0;
    }
    SetupContext& context = setupContext();
    context.package = &package;
    context.options = options;
    context.catalog = catalog;
    context.install = services;

    ProfileStore& profile = playerProfile();
    PlayerProfileReader preferences(profile);
    selectStartupLanguage(*catalog, options->defaultLanguage().c_str(),
                          preferences);

    // Owned here: the record outlives the frame, the pages and the worker.
    InstallChoices choices;
    setChoiceDefaults(choices, *options, profile);
    if (!applySetupSwitches(switches, choices, context) && switches.silent)
        return UnattendedFailed;
    if (switches.silent) return runUnattendedInstall(choices, context);

    context.instance = instance;
    initCommonControls();
    if (!registerFlatButtonClass(instance)) {
        // Ends without a box: no window class, no wizard.
        debugTrace(services.trace,
                   withLastError("the flat button class cannot be registered"));
        return 0;
    }

    WizardFrame frame(choices, context);
    if (frame.create(instance) == nullptr) {
        debugTrace(services.trace,
                   withLastError("the wizard frame cannot be created"));
        showFrameFailure(context);
        return 0;
    }
    return runMessageLoop();
}
