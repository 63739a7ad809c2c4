#pragma once

#include <string>
#include <vector>

// The setup's command line. The wizard knows one switch, "/skipfinal", found
// by a plain substring search over the whole text; release teams also run
// the setup without a person at the screen, with the switches below.

// Splits the arguments of a command line (the text after the program name)
// the way Windows programs split theirs: white space separates arguments
// outside double quotes; 2n backslashes before a quote give n backslashes
// and the quote toggles quoting; 2n+1 give n backslashes and a literal
// quote; "" inside quotes is a literal quote; other backslashes are kept.
std::vector<std::string> splitCommandLine(const char* text);

struct SetupSwitches {
    bool silent = false;    // "/S": install without showing any window
    bool showHelp = false;  // "/?": a box listing the switches
    bool hasDestination = false;
    std::string destination;  // "/D=DIR"
    std::string language;     // "/LANG=NAME"
    std::string logFile;      // "/LOG=FILE"
};

// Reads the unattended switches, case-insensitively; unknown arguments are
// ignored. "/D=" is the last switch and takes the rest of the text as it
// stands, spaces included and without quotes, so that
// `setup.exe /S /D=C:\Program Files\Lyrenta` names one folder.
SetupSwitches parseSetupSwitches(const char* commandLine);
