/*
 * Locks through SRWLOCK on Windows and std::mutex elsewhere; neither is recursive, so a thread
 * must not lock again while holding it.
 */
#include "core/SlimLock.h"

#ifdef _WIN32
#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*),
              "SlimLock keeps the system's lock in one pointer");

void SlimLock::lock() {
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_));
}

void SlimLock::unlock() {
    ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_));
}
#else
void SlimLock::lock() {
    lock_.lock();
}

void SlimLock::unlock() {
    lock_.unlock();
}
#endif
