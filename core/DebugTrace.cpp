/*
 * Builds the whole line first and writes it in a single call, so prefix, text and line break reach
 * the caller's trace, or the system's, in one piece.
 */
#include "core/DebugTrace.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

constexpr char TracePrefix[] = "LyrentaSetup: ";

}  // namespace

Trace::~Trace() = default;

void SystemTrace::write(const char* line) {
#ifdef _WIN32
    OutputDebugStringA(line);
#else
    std::fputs(line, stderr);
#endif
}

void debugTrace(Trace* trace, const char* text) {
    std::string line = TracePrefix;
    line += text;
    line += '\n';
    if (trace != nullptr) {
        trace->write(line.c_str());
        return;
    }
    SystemTrace system;
    system.write(line.c_str());
}
