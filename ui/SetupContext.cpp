#include "ui/SetupContext.h"

#include "lang/LanguageCatalog.h"
#include "settings/InstallOptions.h"

SetupContext& setupContext() {
    static SetupContext context;
    return context;
}

const char* uiText(const char* key) {
    return catalogText(setupContext().catalog, key);
}

const char* catalogText(const LanguageCatalog* catalog, const char* key) {
    if (catalog == nullptr) return key;
    const char* text = catalog->lookup(key, true);
    return text != nullptr ? text : "";
}

bool optionIsYes(const char* option) {
    const InstallOptions* options = setupContext().options;
    return options != nullptr && options->isYes(option);
}
