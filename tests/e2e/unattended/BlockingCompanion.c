/* Stands in for a companion installer that takes its time: the setup waits
   for it, so that a test can stop the setup at a known point. Ends by
   itself after a minute. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                   int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    Sleep(60000);
    return 0;
}
