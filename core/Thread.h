#pragma once

#include <windows.h>

// What threads of the setup share: the system's own slim lock and
// interlocked flag, so that the program carries no thread library of its
// own.

// A slim reader/writer lock taken exclusively; not copied, not moved (the
// system keeps its state in place).
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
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

// A yes/no that one thread sets and another reads, without a lock: every
// operation is interlocked (a full barrier), so what the setter wrote
// before is seen by whoever reads the flag set.
class SharedFlag {
public:
    SharedFlag() = default;
    SharedFlag(const SharedFlag&) = delete;
    SharedFlag& operator=(const SharedFlag&) = delete;

    void set() { InterlockedExchange(&value_, 1); }
    void clear() { InterlockedExchange(&value_, 0); }
    // Sets the flag; false when it was set already, so that of several
    // threads claiming it exactly one gets true.
    bool claim() { return InterlockedCompareExchange(&value_, 1, 0) == 0; }
    bool isSet() const {
        return InterlockedCompareExchange(&value_, 0, 0) != 0;
    }

private:
    mutable volatile LONG value_ = 0;
};
