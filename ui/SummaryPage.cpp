/*
 * Builds the text that lists what the installation will do. onActivate gathers the facts from the
 * choices record, the options, the chosen language and a look at the open windows; composeSummary
 * then turns them into text without touching a window or the page. It gets its texts through a
 * function, so it is not tied to the page's catalogue.
 */
#include "ui/SummaryPage.h"

#include "lang/Keys.h"
#include "lang/LanguageSelection.h"
#include "lang/TextTemplate.h"
#include "res/ResourceIds.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"
#include "ui/WizardMessages.h"

namespace {

// A mask bit and the key of the line shown when that bit is set.
struct MaskLine {
    uint32_t bit;
    const char* key;
};

// In the order the summary lists them, which is not the bits' order.
const MaskLine FileTypeLines[] = {
    {FileTypeMpeg, KeyScreen6RegisterMpeg},
    {FileTypeWav, KeyScreen6RegisterWav},
    {FileTypeOgg, KeyScreen6RegisterOgg},
    {FileTypeModule, KeyScreen6RegisterMod},
    {FileTypeCdTrack, KeyScreen6RegisterCda},
    {FileTypeAutoplay, KeyScreen6AutoplayCds},
    {FileTypeWma, KeyScreen6RegisterWma},
    {FileTypePlaylist, KeyScreen6RegisterPls},
    {FileTypeSaf, KeyScreen6RegisterSaf},
};

const MaskLine ShortcutLines[] = {
    {ShortcutStartMenu, KeyScreen6ShortcutStartMenu},
    {ShortcutDesktop, KeyScreen6ShortcutDesktop},
    {ShortcutQuickLaunch, KeyScreen6ShortcutQuickLaunch},
};

// The null title matches any title, so the class name alone decides; only top-level windows are
// found.
bool windowOfClassExists(const char* className) {
    return FindWindowA(className, nullptr) != nullptr;
}

}  // namespace

std::string composeSummary(
    const SummaryFacts& facts,
    const std::function<const char*(const char* key)>& text) {
    std::string summary;
    // A key whose text is null adds nothing, since appending a null pointer to a std::string is
    // undefined.
    auto add = [&](const char* key) {
        const char* line = text(key);
        if (line != nullptr) summary += line;
    };
    summary += fillTemplate(text(KeyScreen6InstallLanguage), facts.language);
    if (facts.playerRunning) add(KeyScreen6CloseLyrenta);
    if (facts.quickStartRunning) add(KeyScreen6CloseQuickStart);
    add(KeyScreen6Installation);
    summary += fillTemplate(text(KeyScreen6InstallationDir), facts.installDir);
    if (facts.wmaSupport) add(KeyScreen6WmaSupport);
    add(KeyScreen6FileTypeRegistration);
    // The table sets the order, whatever the bits' values: a mask of just FileTypeSaf and
    // FileTypeWav lists the WAV line first and the SAF line last.
    for (const MaskLine& line : FileTypeLines)
        if (facts.fileTypeMask & line.bit) add(line.key);
    add(KeyScreen6Shortcuts);
    for (const MaskLine& line : ShortcutLines)
        if (facts.shortcutMask & line.bit) add(line.key);
    return summary;
}

SummaryPage::SummaryPage(InstallChoices& choices, const SetupContext& context)
    : WizardPage(choices, context) {}

void SummaryPage::onActivate() {
    setItemText(IDC_SUMMARY_INTRO,
                catalogText(context().catalog, KeyScreen6Part1));
    SummaryFacts facts;
    facts.language = languageChoice;
    facts.playerRunning = windowOfClassExists(PlayerWindowClass);
    facts.quickStartRunning = windowOfClassExists(QuickStartWindowClass);
    facts.installDir = choices().installDir;
    // This comes from the options, not from the mask, so WMA support can be listed while the line
    // for its file type is absent.
    facts.wmaSupport = optionIsYes(context().options, OptionsAttrWma);
    facts.fileTypeMask = choices().fileTypeMask;
    facts.shortcutMask = choices().shortcutMask;
    setItemText(IDC_SUMMARY_TEXT,
                composeSummary(facts, [this](const char* key) {
                    return catalogText(context().catalog, key);
                }).c_str());
}
