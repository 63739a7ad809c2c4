#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/WizardPage.h"

// What the summary lists, gathered by the page when it is shown.
struct SummaryFacts {
    const char* language = "";
    bool playerRunning = false;
    bool quickStartRunning = false;
    const char* installDir = "";
    bool wmaSupport = false;
    uint32_t fileTypeMask = 0;
    uint32_t shortcutMask = 0;
};

// The summary from the catalogue's texts in their fixed order. Each text
// carries its own line breaks and indentation, so they are only joined;
// the language and the destination fill the two templates. The text grows
// as far as the texts need: a translation with long texts is shown whole.
// `text` gives a key's catalogue text.
std::string composeSummary(
    const SummaryFacts& facts,
    const std::function<const char*(const char* key)>& text);

// Page 6 (dialog 107): everything the installation is about to do, in one
// read-only box, composed afresh on every activation. Next here starts the
// installation. The page changes nothing.
class SummaryPage : public WizardPage {
public:
    SummaryPage(InstallChoices& choices, const SetupContext& context);
    ~SummaryPage() override = default;

protected:
    void onActivate() override;
};
