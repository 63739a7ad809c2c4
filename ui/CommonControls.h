#pragma once

#include "core/SystemLibrary.h"

// The common controls library, loaded from the system directory, with its
// window classes (list views, progress bars) registered for the pages'
// dialogs. Whoever makes the wizard keeps it until the wizard's windows are
// gone: they are windows of this library.
class CommonControls {
public:
    CommonControls();
    // Registers the classes; false when the library cannot be loaded or
    // refuses.
    bool load();

private:
    SystemLibrary library_;
};
