#pragma once

#include <windows.h>

#include <functional>

// Runs the calling thread's messages (translate and dispatch, as start-up's
// loop does) for `milliseconds`.
void pumpMessages(DWORD milliseconds);

// Runs messages until `done` answers true or `timeoutMs` passed; returns
// whether `done` became true. `done` is asked before every wait.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
