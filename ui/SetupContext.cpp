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
