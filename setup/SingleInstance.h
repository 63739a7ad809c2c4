#pragma once

// Two copies of the setup installing at once would write the same files and
// registry keys. The first copy claims the machine for its run; a later copy
// brings the first one's window to the front and ends.

// True when this copy may run (it now holds the claim until it ends, or the
// system gave no answer); false when another copy runs: its window has been
// brought to the front and this copy should end.
bool claimInstallation();
