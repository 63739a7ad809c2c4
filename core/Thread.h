#pragma once

#include <windows.h>

#include "core/SlimLock.h"

// What threads of the setup share: the system's own slim lock
// (core/SlimLock.h), its condition variable and interlocked flag, so that
// the program carries no thread library of its own.

// A condition to wait for under a SlimLock: the system's condition
// variable. wait() lets the lock go while it sleeps and holds it again when
// it returns, woken or not: callers check their condition in a loop.
class SlimCondition {
public:
    SlimCondition() = default;
    SlimCondition(const SlimCondition&) = delete;
    SlimCondition& operator=(const SlimCondition&) = delete;

    // Call with `lock` held.
    void wait(SlimLock& lock) {
        SleepConditionVariableSRW(
            &state_, reinterpret_cast<PSRWLOCK>(&lock.state_), INFINITE, 0);
    }
    void wakeAll() { WakeAllConditionVariable(&state_); }

private:
    CONDITION_VARIABLE state_ = CONDITION_VARIABLE_INIT;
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
