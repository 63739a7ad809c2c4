#pragma once

// The catalogue's discovery shows a box for a file that does not parse
// (core/MessageBoxes.h) and tells tools through this observer.
#include "core/MessageBoxes.h"

// What discovery passes over, for tools that report on a package. The setup
// uses none.
class LanguageDiscoveryObserver {
public:
    virtual ~LanguageDiscoveryObserver() = default;
    // `fileName` does not parse; `text` is the text of the box just shown.
    virtual void languageFileRefused(const char* fileName,
                                     const char* text) = 0;
    // `fileName` defines `language`, which `listedFileName` (earlier in the
    // package) defines already; this file's translation is never offered.
    virtual void languageRepeated(const char* fileName, const char* language,
                                  const char* listedFileName) = 0;
};
