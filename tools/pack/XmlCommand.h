#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack xml FILE: shows how the setup reads an XML document. argv[0]
// is "xml"; returns the exit code.
int xmlCommand(int argc, char** argv, const ToolOutput& toolOutput);
