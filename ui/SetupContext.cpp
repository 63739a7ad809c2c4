#include "ui/SetupContext.h"

#include "lang/LanguageCatalog.h"
#include "settings/InstallOptions.h"

SetupContext& setupContext() {
    static SetupContext context;
    return context;
}

const char* uiText(const char* key) {
    const LanguageCatalog* catalog = setupContext().catalog;
    if (catalog == nullptr) return key;
    const char* text = catalog->lookup(key, true);
    return text != nullptr ? text : "";
}

bool optionIsYes(const char* option) {
    const InstallOptions* options = setupContext().options;
    return options != nullptr && options->isYes(option);
}
