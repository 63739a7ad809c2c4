#pragma once

// Loads the common controls library from the system directory and registers
// its window classes (list views, progress bars) for the pages' dialogs. The
// library stays loaded for the rest of the process. False when it cannot be
// loaded.
bool initCommonControls();
