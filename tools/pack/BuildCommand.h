#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack build --stub STUB (DIR | --package FILE) -o OUT: a setup.
// argv[0] is "build"; returns the exit code.
int buildCommand(int argc, char** argv, const ToolOutput& toolOutput);
