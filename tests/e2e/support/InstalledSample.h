#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What the end-to-end tests look at after the real setup ran in a prefix
// of their own: the sample installed into one folder, its files, registry
// values and links, read from inside that prefix.

// With a space, so that every command the setup writes must quote it.
constexpr char InstallDir[] = "C:\\lyrenta-e2e\\Lyrenta Player";
constexpr char ProductKey[] = "Software\\Kestrelworks\\Lyrenta";
constexpr char PrefsKey[] =
    "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char UninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";

// `relative` below InstallDir.
std::string installed(const std::string& relative);
// A setup the test list built (LYRENTA_SETUPS), or `name` alone.
std::string setupPath(const char* name = "LyrentaSetup-sample.exe");
// The staged sample payload (LYRENTA_SAMPLE_PAYLOAD), or "".
std::string payloadPath();

std::string withNul(const std::string& text);
// The stored bytes of a value, or "<missing>".
std::string registryBytes(HKEY root, const char* key, const char* value,
                          DWORD* type = nullptr);

// Every file below `directory`, as paths relative to it with "\".
void listFiles(const std::string& directory, const std::string& relative,
               std::vector<std::string>* files);

struct Link {
    std::string target;
    std::string description;
    std::string workingFolder;
};
// A shell link as the shell reads it; empty target when it does not load.
// COM must be initialised on the calling thread.
Link readLink(const std::string& path);

std::string shellFolder(int csidl);

// What a program file carries, read without running it: a string of its
// version resource ("FileVersion", ...), its manifest, and the images of
// its icon group `iconId`, each as stored. Empty when missing.
std::string versionString(const std::string& program, const char* name);
std::string manifestText(const std::string& program);
std::vector<std::string> iconImages(const std::string& program, int iconId);
// Waits for a top-level window of the class; null on timeout.
HWND waitForWindow(const char* className, DWORD timeoutMs);
