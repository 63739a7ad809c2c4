#pragma once

// The few places where the tool meets the console of its platform.
namespace console {

// Whether stderr is a terminal: progress bars are drawn only then.
bool stderrIsTerminal();
// Whether stdout is a terminal: cat writes no binary bytes to one.
bool stdoutIsTerminal();
// Standard output carries entry bytes unchanged (no CR/LF translation on
// Windows).
void setBinaryStdout();
// Standard input is read as bytes (a package given as "-").
void setBinaryStdin();

}  // namespace console
