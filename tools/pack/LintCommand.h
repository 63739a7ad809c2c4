#pragma once

#include <cstdint>
#include <string>

#include "tools/pack/ToolMessages.h"

int lintCommand(int argc, char** argv, const ToolOutput& toolOutput);

// The lint of `build`: checks the setup just written to `path` (not yet in
// place), whose package begins at `packageAt` with a header and directory of
// `headLength` bytes (0: not known), and prints what it finds on stderr.
// ExitOk when nothing is an error (with `strict`, when nothing is found at
// all); otherwise ExitFault after saying that `output` was not built.
// Entries are loaded on up to `jobs` threads (0: one per core, at most four).
// With -q in `toolOutput` only what fails the build is printed.
int lintBuiltSetup(const std::string& path, const std::string& output,
                   uint32_t packageAt, uint32_t headLength, bool strict,
                   unsigned jobs, const ToolOutput& toolOutput);
