#pragma once

#include <string>

// Results of openUrlInBrowser.
enum OpenUrlResult : int {
    OpenUrlStarted = 0,
    OpenUrlNoBrowser = -1,
    OpenUrlNotStarted = -2,
};

// Starts the default web browser with `address` as its only argument, and
// with `wait` until it is idle for input (at most ten seconds).
int openUrlInBrowser(const char* address, bool wait);

// The program of a registered browser command line: its first word, where
// double quotes group blanks into the word and are not part of it.
std::string browserProgram(const char* commandLine);
