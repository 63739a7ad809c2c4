#include "core/DebugTrace.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

constexpr char TracePrefix[] = "LyrentaSetup: ";

void systemTrace(const char* line) {
#ifdef _WIN32
    OutputDebugStringA(line);
#else
    std::fputs(line, stderr);
#endif
}

TraceRecorder current = systemTrace;

}  // namespace

void debugTrace(const std::string& text) {
    const std::string line = TracePrefix + text + "\n";
    current(line.c_str());
}

TraceRecorder setTraceRecorder(TraceRecorder recorder) {
    TraceRecorder previous = current;
    current = recorder != nullptr ? recorder : systemTrace;
    return previous;
}
