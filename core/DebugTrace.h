#pragma once

#include <string>

// Lines for a developer, never for the user: where one box stands for many
// causes, or a failure ends the setup without a box, a trace names the check
// that failed, so that a report of a "corrupt package" can be answered. On
// Windows they go to OutputDebugString (under Wine: WINEDEBUG=+debugstr
// prints them); each line starts with "LyrentaSetup: ".
void debugTrace(const std::string& text);

// Where traces go instead, for tests (null restores the default); returns
// the one in place before. The recorder gets the whole line.
using TraceRecorder = void (*)(const char* line);
TraceRecorder setTraceRecorder(TraceRecorder recorder);
