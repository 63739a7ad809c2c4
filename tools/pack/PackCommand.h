#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack pack DIR -o OUT: a package of a payload directory. argv[0] is
// "pack"; returns the exit code.
int packCommand(int argc, char** argv, const ToolOutput& toolOutput);
