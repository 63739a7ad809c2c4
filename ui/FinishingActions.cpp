#include "ui/FinishingActions.h"

#include "ui/InstallChoices.h"

// The post-install program, the player start, the information page and the
// restart come with the installation engine; until then the wizard ends
// without them.
void runEndOfInstallActions(HWND frame, InstallChoices& choices) {}

void runFinishedActions(HWND frame, InstallChoices& choices) {}
