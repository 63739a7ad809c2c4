/*
 * Holds the one process-wide context, built on the first call.
 */
#include "ui/SetupContext.h"

#include "lang/LanguageCatalog.h"
#include "settings/InstallOptions.h"

SetupContext& setupContext() {
    static SetupContext context;
    return context;
}
