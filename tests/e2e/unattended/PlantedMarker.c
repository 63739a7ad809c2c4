/* Stands for a DLL planted beside a downloaded setup or beside an installed
 * uninstall.exe under a system DLL's name. When anything loads it, it
 * leaves an empty file named like itself in C:\lyrenta-planted, so that a
 * test sees which of its copies were loaded even after the folder it lay
 * in is gone. It imports nothing but kernel32 and has no C runtime, so any
 * name it is copied to loads. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    const char* name = path + length;
    while (name > path && name[-1] != '\\' && name[-1] != '/') --name;
    char mark[MAX_PATH + 32] = "C:\\lyrenta-planted\\";
    CreateDirectoryA(mark, NULL);
    lstrcatA(mark, name);
    HANDLE file = CreateFileA(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
