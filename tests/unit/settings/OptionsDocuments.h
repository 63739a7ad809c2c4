#pragma once

// The install options documents the tests read: the carried one under
// sample/res and the variants under tests/unit/settings/data.

#include <memory>
#include <string>

#include "settings/InstallOptions.h"

// The file's bytes, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// The same for a file below the source root.
std::string readSourceFile(const std::string& relativePath);

constexpr char CarriedOptions[] = "sample/res/installoptions.xml";
constexpr char AllOnOptions[] =
    "tests/unit/settings/data/installoptions_all_on.xml";
constexpr char SettingsOptions[] =
    "tests/unit/settings/data/installoptions_settings.xml";

std::unique_ptr<InstallOptions> optionsFromText(const std::string& text);
std::unique_ptr<InstallOptions> optionsFromFile(const char* relativePath);
