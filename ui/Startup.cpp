/*
 * Takes the program from its command line to a running wizard. runStartup claims the installation,
 * opens the embedded package, fills the shared context from it, settles the language and the
 * default choices, then creates the frame and pumps messages. The order matters, because later
 * steps read what earlier ones left, such as skipFinalPage and the options. A step that fails ends
 * the start-up there; a message is shown from here when the package does not open or the frame
 * cannot be created.
 */
#include "ui/Startup.h"

#include <cstring>
#include <new>
#include <string>

#include "core/TextString.h"
#include "lang/Keys.h"
#include "lang/LanguageSelection.h"
#include "lang/PackageLanguageCatalog.h"
#include "lang/PlayerProfileReader.h"
#include "package/EmbeddedPackage.h"
#include "package/PackageArchive.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"
#include "ui/CommonControls.h"
#include "ui/FlatButton.h"
#include "ui/InstallChoices.h"
#include "ui/RegistryValue.h"
#include "ui/SetupContext.h"
#include "ui/Shell.h"
#include "ui/SingleInstance.h"
#include "ui/StartupTexts.h"
#include "ui/WizardFrame.h"
#include "ui/WizardNames.h"

bool skipFinalPage = false;

namespace {

// Tries the pattern at each position of the text. The inner loop stops at the text's end, so a
// partial match there reads nothing beyond it. An empty pattern is found in any text, the empty
// one included.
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

void showFrameFailure() {
    shell().messageBox(nullptr, uiText(KeyErrorInit), uiText(KeyErrorFatal),
                       MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

// The switch counts wherever it stands in the command line, also inside a longer word; without it
// the package decides by holding the post-install entry.
bool decideSkipFinalPage(const char* commandLine,
                         const PackageArchive& package) {
    if (containsIgnoringCase(commandLine, SwitchSkipFinal)) return true;
    return package.entryExists(EntryPostInstall);
}

// `capacity` must be at least 1: the terminator takes one byte and a longer path is cut, to 259
// characters for a 260-byte buffer.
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
    const std::string directory =
        found ? std::string(folder) + InstallDirSuffix : InstallDirFallback;
    path[0] = '\0';
    std::strncat(path, directory.c_str(), capacity - 1);
}

void setChoiceDefaults(InstallChoices& choices, const InstallOptions& options,
                       ProfileStore& profile) {
    // Clears the record as raw bytes, so it must stay plain data: a std::string member would be
    // corrupted here. It comes first, or it would wipe the defaults set below.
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
    choices.connection.ConnectionType = 0;
    choices.connection.UseWebProxy = 0;
    // Needs skipFinalPage decided already, which runStartup does before it calls this.
    choices.runPlayer = !skipFinalPage;
    choices.connection.WebProxyPort = DefaultProxyPort;
}

// WM_QUIT makes GetMessage return 0, which ends the loop; the exit code it carries is not passed
// on.
int runMessageLoop() {
    MSG message;
    // GetMessage answers -1 on a broken call; that ends the loop too.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int runStartup(HINSTANCE instance, const char* commandLine) {
    if (!claimInstallation()) return 0;
    if (!openEmbeddedPackage()) {
        shell().messageBox(nullptr, CorruptPackageText, CorruptPackageCaption,
                           MB_OK);
        return 0;
    }
    PackageArchive& package = *embeddedArchive();
    skipFinalPage = decideSkipFinalPage(commandLine, package);

    // These live until the process ends; nothing is torn down at exit.
    auto* options = new (std::nothrow) InstallOptions(package);
    auto* catalog = new (std::nothrow) PackageLanguageCatalog(package);
    if (options == nullptr || catalog == nullptr) return 0;
    SetupContext& context = setupContext();
    context.package = &package;
    context.options = options;
    context.catalog = catalog;

    PlayerProfileReader preferences;
    selectStartupLanguage(*catalog, options->defaultLanguage().c_str(),
                          preferences);

    // Owned here: the record outlives the frame, the pages and the worker.
    InstallChoices choices;
    setChoiceDefaults(choices, *options, playerProfile);

    context.instance = instance;
    // Windows creates a dialog's controls only from registered classes, so both registrations come
    // before the frame.
    initCommonControls();
    if (!registerFlatButtonClass(instance)) return 0;

    // Declared after the record it is given, so it is destroyed first.
    WizardFrame frame(choices);
    if (frame.create(instance) == nullptr) {
        showFrameFailure();
        return 0;
    }
    return runMessageLoop();
}
