#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack cat FILE NAME: one entry on stdout. argv[0] is "cat"; returns
// the exit code.
int catCommand(int argc, char** argv, const ToolOutput& toolOutput);
