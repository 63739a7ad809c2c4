// A stand-in for the audio runtime's installer that the sample carries in
// its temp folder: the setup runs it with "/q" and waits for it. It installs
// nothing and writes nothing anywhere; it only ends, with 0 for the quiet
// switch the setup uses and 2 for anything else.

#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t') ++p;
    return std::strcmp(p, "/q") == 0 ? 0 : 2;
}
