#pragma once

#include <windows.h>

struct InstallChoices;

// The two groups of actions that end an installation, both run by the frame
// on the main thread. Today both return at once without doing anything: the
// wizard installs nothing yet, so there is no post-install program to run,
// no player to start, no information page to open and no restart to ask for.

// Next arrived while the last page was already on show (the wizard ends on
// the progress page). Meant to unpack the post-install program carried in
// the package and run it to completion; does nothing yet.
void runEndOfInstallActions(HWND frame, InstallChoices& choices);

// Finished, before the frame destroys itself. Meant to start the player, open
// the information page and restart the computer as the choices and the
// install options ask; does nothing yet.
void runFinishedActions(HWND frame, InstallChoices& choices);
