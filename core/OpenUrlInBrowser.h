#pragma once

#include <string>

class Shell;

// Registry (HKEY_CLASSES_ROOT): the default browser's command line, the
// key's default value.
inline constexpr char RegBrowserCommandValue[] = "http\\shell\\open\\command\\";

// Results of openUrlInBrowser.
enum OpenUrlResult : int {
    OpenUrlStarted = 0,
    OpenUrlNoBrowser = -1,
    OpenUrlNotStarted = -2,
};

// Starts the default web browser through `shell` with `address` as its only
// argument, and with `wait` until it is idle for input (at most ten seconds).
int openUrlInBrowser(Shell& shell, const char* address, bool wait);

// The program of a registered browser command line: its first word, where
// double quotes group blanks into the word and are not part of it.
std::string browserProgram(const char* commandLine);
