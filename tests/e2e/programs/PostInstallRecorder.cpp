// Stands in for the post-install program in the tests: it writes what it
// was started with to the file that LYRENTA_RECORD_FILE names and ends.
// Line 1 is its command line, line 2 its own path, then one line per file
// found beside it (the companion files unpacked with it): its name, and for
// each file but the program itself a space and its size in bytes, so that
// a test sees which entry's bytes each companion received.

#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char record[MAX_PATH] = {};
    if (GetEnvironmentVariableA("LYRENTA_RECORD_FILE", record, sizeof record) ==
        0)
        return 1;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self - 1);
    std::string folder = self;
    folder.erase(folder.rfind('\\') + 1);

    FILE* out = std::fopen(record, "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "%s\n%s\n", GetCommandLineA(), self);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            if (lstrcmpiA(found.cFileName, self + folder.size()) == 0)
                std::fprintf(out, "%s\n", found.cFileName);
            else
                std::fprintf(out, "%s %lu\n", found.cFileName,
                             static_cast<unsigned long>(found.nFileSizeLow));
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::fclose(out);
    return 0;
}
