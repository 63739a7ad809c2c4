#include "uninstall/SelfCopy.h"

#include <windows.h>

#include "core/NewFolder.h"
#include "core/RandomNumbers.h"
#include "uninstall/UninstallNames.h"

namespace {

// The original exits right after reading the result; this only bounds the
// wait when it was killed instead.
constexpr DWORD OriginalExitWait = 30000;

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A new folder of our own: an existing one might be another user's trap.
bool makeCopyFolder(std::string* folder) {
    SystemRandomNumbers numbers;
    const std::string made = makeNewFolder(systemTemporaryFolder(),
                                           CopyFolderFormat, numbers, MAX_PATH);
    if (made.empty()) return false;
    // Without its trailing backslash.
    *folder = made.substr(0, made.size() - 1);
    return true;
}

std::string absolutePath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return path;
    return full;
}

}  // namespace

std::string ownProgramPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    char full[MAX_PATH];
    DWORD longLength = GetLongPathNameA(path, full, MAX_PATH);
    if (longLength == 0 || longLength >= MAX_PATH) return path;
    return full;
}

bool runFromCopy(const std::string& original, UninstallOptions options,
                 int* exitCode) {
    std::string folder;
    if (!makeCopyFolder(&folder)) return false;
    std::string copy = folder + "\\" + UninstallExecutable;
    if (!CopyFileA(original.c_str(), copy.c_str(), TRUE)) {
        RemoveDirectoryA(folder.c_str());
        return false;
    }

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    HANDLE self = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        DeleteFileA(copy.c_str());
        RemoveDirectoryA(folder.c_str());
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                    GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);

    options.origin = original;
    // The copy runs elsewhere: a log named relative to here must still
    // land here.
    if (!options.logPath.empty())
        options.logPath = absolutePath(options.logPath);
    options.resultPipe = uint32_t(reinterpret_cast<uintptr_t>(writeEnd));
    options.parentProcess = uint32_t(reinterpret_cast<uintptr_t>(self));
    std::string line = copyCommandLine(copy, options);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Its current folder is its own, so that the installation folder is
    // not held open while it is removed.
    BOOL started =
        CreateProcessA(copy.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                       nullptr, folder.c_str(), &startup, &process);
    CloseHandle(writeEnd);
    if (self != nullptr) CloseHandle(self);
    if (!started) {
        CloseHandle(readEnd);
        DeleteFileA(copy.c_str());
        RemoveDirectoryA(folder.c_str());
        return false;
    }
    CloseHandle(process.hThread);

    // The copy writes its result once the removal is done; a copy that
    // ends without writing one has failed.
    int result = 0;
    DWORD got = 0;
    BOOL read = ReadFile(readEnd, &result, sizeof result, &got, nullptr);
    CloseHandle(readEnd);
    CloseHandle(process.hProcess);
    *exitCode = read && got == sizeof result ? result : ExitFailed;
    return true;
}

void reportToOriginal(const UninstallOptions& options, int exitCode) {
    if (options.resultPipe != 0) {
        HANDLE pipe = reinterpret_cast<HANDLE>(uintptr_t(options.resultPipe));
        DWORD written = 0;
        WriteFile(pipe, &exitCode, sizeof exitCode, &written, nullptr);
        CloseHandle(pipe);
    }
    if (options.parentProcess != 0) {
        HANDLE parent =
            reinterpret_cast<HANDLE>(uintptr_t(options.parentProcess));
        WaitForSingleObject(parent, OriginalExitWait);
        CloseHandle(parent);
    }
}

namespace {

// The helper's script, "lyuXXXXX.bat" beside the folder "lyuXXXXX": it
// names the folder and itself only through its own path (%~dpn0, %~f0), so
// no path text of this machine is ever read as a command. It waits (a
// bounded number of tries) until the copy's file can be deleted, that is,
// until the copy has ended; then the folder goes, then the script.
std::string cleanupScript() {
    const std::string copy =
        std::string("\"%~dpn0\\") + UninstallExecutable + "\"";
    return "@echo off\r\n"
           "set tries=0\r\n"
           ":wait\r\n"
           "del /f /q " +
           copy +
           " >nul 2>&1\r\n"
           "if not exist " +
           copy +
           " goto gone\r\n"
           "set /a tries+=1\r\n"
           "if %tries% lss 20000 goto wait\r\n"
           ":gone\r\n"
           "rd /s /q \"%~dpn0\"\r\n"
           "del \"%~f0\"\r\n";
}

std::string leafOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of our own: an existing one might be another user's trap.
bool writeNewFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = DWORD(text.size());
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), size, &written, nullptr) &&
                    written == size;
    CloseHandle(file);
    if (!ok) DeleteFileA(path.c_str());
    return ok;
}

}  // namespace

bool removeCopyWhenEnded(const std::string& program) {
    const std::string folder = folderOf(program);
    const std::string temp = folderOf(folder);
    const std::string name = leafOf(folder);
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (folder.empty() || temp.empty() || length == 0 || length >= MAX_PATH ||
        leafOf(program) != UninstallExecutable)
        return false;
    const std::string script = folder + CleanupScriptSuffix;
    if (!writeNewFile(script, cleanupScript())) return false;
    // The full path as the program's name: no search for "cmd.exe"; "/d"
    // keeps the user's AutoRun commands out. The command line names the
    // script relative to its folder, the helper's current one.
    const std::string processor = std::string(system) + "\\cmd.exe";
    std::string line = "cmd.exe /d /q /c " + name + CleanupScriptSuffix;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(processor.c_str(), &line[0], nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, temp.c_str(), &startup,
                        &process)) {
        DeleteFileA(script.c_str());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void removeAtRestart(const std::string& program) {
    MoveFileExA(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    std::string folder = folderOf(program);
    if (!folder.empty())
        MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
