#pragma once

// lyrenta-pack build --stub STUB (DIR | --package FILE) -o OUT: a setup.
// argv[0] is "build"; returns the exit code.
int buildCommand(int argc, char** argv);
