#pragma once

#include <windows.h>

#include "install/InstallServices.h"

class InstallOptions;
#include "lang/LanguageCatalog.h"

class InstallWorkerThread;
class PackageArchive;

// The process-wide objects that start-up makes before the wizard exists and
// that live until the process ends: the instance the pages are created
// from, the one package, the install options and the translation catalogue.
// The frame, the pages and the worker read them here; GUI tests put their
// own in place before they create a frame.
struct SetupContext {
    HINSTANCE instance = nullptr;
    PackageArchive* package = nullptr;
    InstallOptions* options = nullptr;
    LanguageCatalog* catalog = nullptr;
    // Folders, boxes, log and trace: the wizard's and its worker's.
    InstallServices install;
    // The progress page's installations, made with the wizard.
    InstallWorkerThread* worker = nullptr;
};

SetupContext& setupContext();
