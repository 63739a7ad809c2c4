#pragma once

#include <string>

// Exit codes of every command.
enum ToolExit : int {
    ExitOk = 0,
    ExitFault = 1,  // the work failed; one line on stderr says why
    ExitUsage = 2,  // the command line is wrong
};

constexpr char ToolName[] = "lyrenta-pack";

// How much a command says on stderr besides its faults: -q only the faults,
// the default a summary line, -v also one line per entry.
enum class Verbosity { Quiet, Normal, Verbose };

// When progress is shown (--progress): `auto` draws a bar only when stderr
// is a terminal; `always` also writes to a log (one line per tenth of the
// work, no carriage returns); `never` shows nothing. -q implies `never`.
enum class ProgressMode { Auto, Always, Never };

// What one run says besides its faults, as its common options set it. main
// reads it from the command line, the command's own options may change it,
// and it is handed to everything that reports.
struct ToolOutput {
    Verbosity verbosity = Verbosity::Normal;
    ProgressMode progress = ProgressMode::Auto;
};

// "lyrenta-pack: FILE: WHAT" on stderr; returns ExitFault.
int reportFault(const std::string& file, const std::string& what);
// "lyrenta-pack: COMMAND: WHAT" and a hint at the help on stderr; returns
// ExitUsage.
int reportUsage(const std::string& command, const std::string& what);
// A byte string as the messages show names: in double quotes, with bytes
// outside printable ASCII written as \xHH.
std::string quoteName(const std::string& text);
// The text with control bytes written as \xHH: a name from a hostile
// package or directory must not reach the terminal as a command. Other
// bytes pass, so that a path in UTF-8 still reads as itself. Every message
// goes through it.
std::string withoutControls(const std::string& text);
