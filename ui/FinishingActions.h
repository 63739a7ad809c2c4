#pragma once

#include <windows.h>

struct InstallChoices;

// The two groups of actions that end an installation, both run by the frame
// on the main thread.

// Next arrived while the last page was already on show (the wizard ends on
// the progress page): unpack the post-install program carried in the
// package and run it to completion.
void runEndOfInstallActions(HWND frame, InstallChoices& choices);

// Finished: start the player, open the information page and restart the
// computer as the choices and the install options ask. The frame destroys
// itself afterwards.
void runFinishedActions(HWND frame, InstallChoices& choices);
