#pragma once

#include <string>

// Lines for a developer, never for the user: where one box stands for many
// causes, or a failure ends the setup without a box, a trace names the check
// that failed, so that a report of a "corrupt package" can be answered.
class Trace {
public:
    virtual ~Trace();
    // One whole line: "LyrentaSetup: ", the text, a line break.
    virtual void write(const char* line) = 0;
};

// The system's: on Windows OutputDebugString (under Wine WINEDEBUG=+debugstr
// prints the lines), elsewhere stderr.
class SystemTrace : public Trace {
public:
    void write(const char* line) override;
};

// Writes "LyrentaSetup: " + `text` to `trace`, to the system's when null.
void debugTrace(Trace* trace, const char* text);
// The system's line ends at the first NUL in any case.
inline void debugTrace(Trace* trace, const std::string& text) {
    debugTrace(trace, text.c_str());
}
