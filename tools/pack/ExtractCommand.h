#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack extract FILE -C DIR [PREFIX]: named entries below DIR.
// argv[0] is "extract"; returns the exit code.
int extractCommand(int argc, char** argv, const ToolOutput& toolOutput);
