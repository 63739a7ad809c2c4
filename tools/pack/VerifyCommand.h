#pragma once

#include "tools/pack/ToolMessages.h"

// lyrenta-pack verify FILE: trailer, CRC, directory and every entry. argv[0]
// is "verify"; returns the exit code.
int verifyCommand(int argc, char** argv, const ToolOutput& toolOutput);
