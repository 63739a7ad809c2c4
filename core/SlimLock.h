#pragma once

#ifndef _WIN32
#include <mutex>
#endif

// A lock taken exclusively, for what threads of the setup share: on Windows
// the system's slim reader/writer lock, so that the program carries no
// thread library of its own; on the host (the package tool reads packages
// with the same reader) the standard mutex. Not copied, not moved (the
// system keeps its state in place). This header keeps the system's headers
// away from its users; core/Thread.h has the rest of what threads share.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock();
    void unlock();

private:
    // Sleeps on the system's lock itself (core/Thread.h).
    friend class SlimCondition;
#ifdef _WIN32
    // The system's SRWLOCK: one pointer, null when free (SRWLOCK_INIT).
    void* state_ = nullptr;
#else
    std::mutex lock_;
#endif
};

// Holds a SlimLock from its construction to the end of its scope.
class SlimLockHold {
public:
    explicit SlimLockHold(SlimLock& lock) : lock_(lock) { lock_.lock(); }
    ~SlimLockHold() { lock_.unlock(); }
    SlimLockHold(const SlimLockHold&) = delete;
    SlimLockHold& operator=(const SlimLockHold&) = delete;

private:
    SlimLock& lock_;
};
