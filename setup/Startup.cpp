#include "setup/Startup.h"

#include <cstring>
#include <new>
#include <string>

#include "core/CommandLine.h"
#include "core/DebugTrace.h"
#include "core/MessageBoxes.h"
#include "core/RandomNumbers.h"
#include "core/RegistryValue.h"
#include "core/Shell.h"
#include "core/SystemRestart.h"
#include "core/TemplateFormat.h"
#include "core/TextString.h"
#include "install/DirectoryHelpers.h"
#include "install/InstallChoices.h"
#include "install/InstallFolders.h"
#include "install/InstallLog.h"
#include "install/InstallWorker.h"
#include "install/SetupContext.h"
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
#include "setup/SingleInstance.h"
#include "setup/StartupTexts.h"
#include "setup/UnattendedInstall.h"
#include "ui/CommonControls.h"
#include "ui/FlatButton.h"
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
    const DWORD error = GetLastError();
    std::string text = what;
    text += " (error ";
    appendDecimal(&text, error);
    text += ')';
    return text;
}

// Said in the chosen language; a catalogue without the text (an older
// package's) gets the English one, never the bare key.
void showAnotherInstallation(const LanguageCatalog& catalog,
                             MessageBoxes& boxes) {
    const char* text = catalog.lookup(KeyErrorAnotherInstallation, true);
    if (text == nullptr || text == KeyErrorAnotherInstallation ||
        std::strcmp(text, KeyErrorAnotherInstallation) == 0)
        text = AnotherInstallationText;
    boxes.show(nullptr, text, catalogText(&catalog, KeyInstallerCaption),
               MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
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

void computeDefaultInstallDir(Shell& shell, char* path, size_t capacity) {
    char folder[MAX_PATH + 1] = {};
    bool found = shell.programFilesFolder(folder);
    if (!found) {
        // One byte more than the value may fill, so the text always ends.
        std::memset(folder, 0, sizeof folder);
        found = readRegistryValue(RegProgramFilesDirValue, folder, MAX_PATH,
                                  nullptr, HKEY_LOCAL_MACHINE,
                                  REG_SZ) == RegistryValueRead;
    }
    // Not joinPath: the suffix carries its own backslash and is appended as
    // it stands; the system's Program Files folder never ends in one.
    path[0] = '\0';
    std::strncat(path, found ? folder : InstallDirFallback, capacity - 1);
    if (found)
        std::strncat(path, InstallDirSuffix, capacity - 1 - std::strlen(path));
}

void initialInstallDir(Shell& shell, ProfileStore& profile, char* path,
                       size_t capacity) {
    char computed[MAX_PATH];
    computeDefaultInstallDir(shell, computed, sizeof computed);
    // An earlier installation's directory wins over the computed one.
    profile.readString(IniSectionPreferences, RegValueLyrentaPath, computed,
                       path, uint32_t(capacity), IniPlayerFile);
}

void setChoiceDefaults(InstallChoices& choices, const InstallOptions& options,
                       ProfileStore& profile, Shell& shell) {
    setChoiceDefaultsButFolder(choices, options);
    initialInstallDir(shell, profile, choices.installDir,
                      sizeof choices.installDir);
}

void setChoiceDefaultsButFolder(InstallChoices& choices,
                                const InstallOptions& options) {
    std::memset(static_cast<void*>(&choices), 0, sizeof choices);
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

// The embedded package's CRC, decided once. A damaged package is traced,
// logged and, with a person watching, told in the one box that says so.
class EmbeddedPackageCheck : public PackageCheck {
public:
    EmbeddedPackageCheck(EmbeddedPackage& embedded,
                         const InstallServices& services, bool silent)
        : embedded_(embedded), services_(services), silent_(silent) {}

    bool whole() override {
        if (decided_) return whole_;
        decided_ = true;
        whole_ = embedded_.check();
        if (whole_) {
            logInstallStep(services_.log, "package verified");
            return true;
        }
        // One box for every cause; the trace names the check that failed.
        std::string line = "package refused: ";
        line += embedded_.fault();
        debugTrace(services_.trace, line);
        if (silent_) {
            line = "the setup's package is damaged (";
            line += embedded_.fault();
            line += "): exit code 2";
            logInstallStep(services_.log, line);
        } else {
            services_.boxes->show(nullptr, CorruptPackageText,
                                  CorruptPackageCaption, MB_OK);
        }
        return false;
    }

private:
    EmbeddedPackage& embedded_;
    const InstallServices& services_;
    bool silent_;
    bool decided_ = false;
    bool whole_ = false;
};

// The wizard's boxes while the package's CRC may still run: a box waits for
// its answer, and a damaged package shows none of its own texts.
class CheckedBoxes : public MessageBoxes {
public:
    CheckedBoxes(MessageBoxes& shown, PackageCheck& check)
        : shown_(shown), check_(check) {}
    int show(HWND owner, const char* text, const char* caption,
             UINT type) override {
        if (!check_.whole()) return IDCANCEL;
        return shown_.show(owner, text, caption, type);
    }

private:
    MessageBoxes& shown_;
    PackageCheck& check_;
};

int runSetup(HINSTANCE instance, const char* commandLine,
             const SetupSwitches& switches, SetupContext& system) {
    // The system's services as start-up made them: the check's box of a
    // damaged package goes through them, while the wizard's boxes below
    // ask the check first.
    const InstallServices services = system.install;
    // Held until the setup ends.
    InstallationGuard guard;
    const InstallationClaim claim = guard.claim();
    if (claim != InstallationClaim::Claimed && switches.silent) {
        logInstallStep(services.log,
                       "another installation or removal of Lyrenta is "
                       "running: exit code 1");
        return UnattendedFailed;
    }
    // Another copy's wizard came to the front: that is the answer.
    if (claim == InstallationClaim::OwnerShown) return 0;
    const bool anotherRunning = claim == InstallationClaim::AnotherRunning;
    // The package's mapping and archive last as long as the setup runs.
    EmbeddedPackage embedded;
    EmbeddedPackageCheck check(embedded, services, switches.silent);
    // The CRC of a large package takes as long as making the wizard's
    // windows: it runs beside them, and the frame shows only on its word.
    // An unattended installation acts at once, so the CRC decides first.
    if (!embedded.start() || switches.silent) {
        if (!check.whole()) return switches.silent ? UnattendedDamaged : 0;
        return runWizard(instance, commandLine, *embedded.archive(), system,
                         switches, anotherRunning);
    }
    CheckedBoxes boxes(*services.boxes, check);
    // Start-up's own context: it is not needed as it was any more.
    system.install.boxes = &boxes;
    system.packageCheck = &check;
    return runWizard(instance, commandLine, *embedded.archive(), system,
                     switches, anotherRunning);
}

// The wizard until it ends; 0 when its frame cannot be made.
int runFrame(HINSTANCE instance, InstallChoices& choices,
             const SetupContext& context) {
    WizardFrame frame(choices, context);
    if (frame.create(instance) == nullptr) {
        // A damaged package has said so in its own box.
        if (context.packageCheck != nullptr && !context.packageCheck->whole())
            return 0;
        debugTrace(context.install.trace,
                   withLastError("the wizard frame cannot be created"));
        showFrameFailure(context);
        return 0;
    }
    return runMessageLoop();
}

}  // namespace

namespace {

void offerInstallDir(const SetupContext& context, char* path, size_t capacity) {
    initialInstallDir(*context.shell, *context.profile, path, capacity);
}

}  // namespace

bool logLiesInInstallation(const SetupSwitches& switches, ProfileStore& profile,
                           Shell& shell, std::string* folder) {
    const std::string log = fullPathOf(switches.logFile);
    // A log that has no full form cannot be created either; the open says so.
    if (log.empty()) return false;
    // The folder "/D=" names, and the earlier installation's (or the
    // default) one: also the destination without "/D=", and where its
    // record lies.
    char initial[MAX_PATH] = {};
    initialInstallDir(shell, profile, initial, sizeof initial);
    for (const char* candidate :
         {switches.hasDestination ? switches.destination.c_str() : "",
          static_cast<const char*>(initial)}) {
        if (canonicalDestination(candidate, folder) == DestinationAccepted &&
            isSameOrBelow(log, *folder))
            return true;
    }
    return false;
}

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
    SystemShell systemShell;
    InstallLog log;
    // Opens (or creates) the player's key: never before start-up runs.
    PlayerProfile profile;
    std::string folder;
    if (!switches.logFile.empty() &&
        logLiesInInstallation(switches, profile, systemShell, &folder)) {
        // Refused before the file is even created: creating it would
        // already have emptied the record or the program it names.
        std::string line = "the log ";
        line += switches.logFile;
        line += " lies in ";
        line += folder;
        debugTrace(&systemTrace, line);
        if (!switches.silent) {
            const std::string text = formatTemplate(
                LogInInstallationText,
                TemplateValues::ofText(switches.logFile.c_str()));
            systemBoxes.show(nullptr, text.c_str(), LogInInstallationCaption,
                             MB_OK | MB_ICONERROR);
        }
        return UnattendedFailed;
    }
    if (!switches.logFile.empty()) {
        // An administrator who asked for a log and gets none would not know
        // what happened: an unattended run stops before changing anything.
        if (!log.open(switches.logFile.c_str()) && switches.silent)
            return UnattendedFailed;
        std::string line = "setup started: ";
        line += commandLine;
        log.write(line);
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
    SystemRestartRequest systemRestart;
    SystemRandomNumbers systemNumbers;
    SetupContext system;
    system.install = services;
    system.shell = &systemShell;
    system.restart = &systemRestart;
    system.numbers = &systemNumbers;
    system.profile = &profile;
    if (log.isOpen()) system.logFile = fullPathOf(switches.logFile);
    return runSetup(instance, commandLine, switches, system);
}

int runWizard(HINSTANCE instance, const char* commandLine,
              PackageArchive& package, const SetupContext& system,
              const SetupSwitches& switches, bool anotherRunning) {
    const InstallServices& services = system.install;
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
    SetupContext context = system;
    context.package = &package;
    context.options = options;
    context.catalog = catalog;

    ProfileStore& profile = *system.profile;
    PlayerProfileReader preferences(profile);
    selectStartupLanguage(*catalog, options->defaultLanguage().c_str(),
                          preferences);

    // Owned here: the record outlives the frame, the pages and the worker.
    InstallChoices choices;
    if (switches.silent)
        setChoiceDefaults(choices, *options, profile, *context.shell);
    else
        setChoiceDefaultsButFolder(choices, *options);
    if (!applySetupSwitches(switches, choices, context) && switches.silent)
        return UnattendedFailed;
    // The wizard's first page has no use for the folder: without an accepted
    // "/D=" the destination page fills it when it is first shown.
    if (choices.installDir[0] == '\0')
        context.offerInstallDir = offerInstallDir;
    if (anotherRunning) {
        showAnotherInstallation(*catalog, *services.boxes);
        return 0;
    }
    if (switches.silent) return runUnattendedInstall(choices, context);

    context.instance = instance;
    // Kept while the wizard's windows exist.
    CommonControls commonControls;
    commonControls.load();
    if (!registerFlatButtonClass(instance)) {
        // Ends without a box: no window class, no wizard.
        debugTrace(services.trace,
                   withLastError("the flat button class cannot be registered"));
        return 0;
    }

    // The progress page's installations end before the record they read.
    InstallWorkerThread worker;
    context.worker = &worker;
    return runFrame(instance, choices, context);
}
