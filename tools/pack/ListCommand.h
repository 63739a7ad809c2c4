#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack list FILE: the directory of a setup or package. argv[0] is
// "list"; returns the exit code.
int listCommand(int argc, char** argv, const ToolOutput& toolOutput);
