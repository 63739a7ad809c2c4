/* A library that only carries a version resource: it stands in for the
   shared system library at a version the tests choose. */
#include <windows.h>

BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason,
                              LPVOID reserved) {
    return TRUE;
}
