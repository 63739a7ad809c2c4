#include "ui/Startup.h"

#include "package/EmbeddedPackage.h"
#include "ui/StartupTexts.h"

int runStartup(HINSTANCE instance, const char* commandLine) {
    if (!openEmbeddedPackage()) {
        MessageBoxA(nullptr, CorruptPackageText, CorruptPackageCaption, MB_OK);
        return 0;
    }
    return 0;
}
