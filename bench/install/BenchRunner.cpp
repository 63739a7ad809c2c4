// Starts one program under the installation benchmark's clock and prints
// what it measured, one line of "key=value" pairs:
//
//   bench_runner.exe exit PROGRAM [ARGS...]    start to the exit of the
//                                              program and of every process
//                                              it started (an uninstaller
//                                              that works from a copy of
//                                              itself): ms, exit code, peak
//                                              memory of the program
//   bench_runner.exe window PROGRAM [ARGS...]  start to its first visible
//                                              window: ms; then ends it
//
// The clock runs inside this process, so Wine's own start-up of the runner
// is not counted; the measured program's is, as a user would see it.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD RunLimitMs = 300000;
constexpr DWORD SampleMs = 5;

std::string quoted(const char* argument) {
    if (*argument != '\0' && std::strpbrk(argument, " \t\"") == nullptr)
        return argument;
    std::string out = "\"";
    for (const char* p = argument; *p != '\0'; ++p) {
        if (*p == '"') out += '\\';
        out += *p;
    }
    return out + "\"";
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(now.QuadPart - start.QuadPart) /
           double(frequency.QuadPart);
}

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK findVisibleWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// Whether a process of the job other than the system's own still runs:
// Wine starts its desktop and helper programs on demand from the first
// process that needs them, and they join its job and outlive it.
bool jobActive(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[255];
    } ids = {};
    ids.list.NumberOfAssignedProcesses = 256;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids,
                                   sizeof ids, nullptr))
        return false;
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     DWORD(ids.list.ProcessIdList[i]));
        if (process == nullptr) continue;
        char image[MAX_PATH];
        DWORD size = MAX_PATH;
        DWORD code = 0;
        const bool named = QueryFullProcessImageNameA(process, 0, image, &size);
        const bool running =
            GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        CloseHandle(process);
        if (running && named && _strnicmp(image, windows, length) != 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "exit") != 0 &&
                     std::strcmp(argv[1], "window") != 0)) {
        std::fprintf(stderr, "usage: bench_runner exit|window PROGRAM ...\n");
        return 2;
    }
    const bool untilWindow = std::strcmp(argv[1], "window") == 0;
    std::string commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? " " : "") + quoted(argv[i]);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    // The program and what it starts run in one job, so that the clock
    // stops when the last of them has ended.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (!CreateProcessA(argv[2], &commandLine[0], nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "bench_runner: cannot start %s (%lu)\n", argv[2],
                     GetLastError());
        return 2;
    }
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    if (untilWindow) {
        WindowSearch search = {process.dwProcessId, false};
        while (!search.found &&
               WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&search));
            if (!search.found) Sleep(1);
        }
        const double elapsed = millisecondsSince(start);
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, INFINITE);
        std::printf("ms=%.1f window=%d\n", elapsed, search.found ? 1 : 0);
    } else {
        // A setup that waits for a person (no unattended mode) is ended
        // rather than left hanging the benchmark.
        // The peak is sampled while the process runs: once it has ended
        // Wine no longer answers for its memory.
        SIZE_T peakPrivate = 0, peakWorkingSet = 0;
        bool timedOut = true;
        for (DWORD waited = 0; waited < RunLimitMs; waited += SampleMs) {
            PROCESS_MEMORY_COUNTERS memory = {};
            memory.cb = sizeof memory;
            if (K32GetProcessMemoryInfo(process.hProcess, &memory,
                                        sizeof memory)) {
                peakPrivate = std::max(peakPrivate, memory.PeakPagefileUsage);
                peakWorkingSet =
                    std::max(peakWorkingSet, memory.PeakWorkingSetSize);
            }
            if (WaitForSingleObject(process.hProcess, SampleMs) !=
                WAIT_TIMEOUT) {
                timedOut = false;
                break;
            }
        }
        while (!timedOut && job != nullptr && jobActive(job)) Sleep(1);
        if (timedOut) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        const double elapsed = millisecondsSince(start);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::printf(
            "ms=%.1f exit=%lu timeout=%d peak_private_kb=%lu peak_ws_kb=%lu\n",
            elapsed, code, timedOut ? 1 : 0,
            static_cast<unsigned long>(peakPrivate / 1024),
            static_cast<unsigned long>(peakWorkingSet / 1024));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (job != nullptr) CloseHandle(job);
    return 0;
}
