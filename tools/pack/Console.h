#pragma once

// The few places where the tool meets the console of its platform.
namespace console {

// Whether stderr is a terminal: progress bars are drawn only then.
bool stderrIsTerminal();
// Standard output carries entry bytes unchanged (no CR/LF translation on
// Windows).
void setBinaryStdout();
// Standard input is read as bytes (a package given as "-").
void setBinaryStdin();

}  // namespace console
