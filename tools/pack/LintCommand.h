#pragma once

// lyrenta-pack lint DIR|FILE: checks a payload's catalogues and options.
// argv[0] is "lint"; returns the exit code.
int lintCommand(int argc, char** argv);
