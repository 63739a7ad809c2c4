#pragma once

#include <cstdint>

// Where the numbers in new names come from (the help copy's and the
// post-install program's folders). Start-up makes the system's one and
// hands it down; a test hands in its own sequence to show what happens when
// a name is already taken.
class RandomNumbers {
public:
    virtual ~RandomNumbers();
    // The next number; every bit may be used.
    virtual uint32_t next() = 0;
};

// A small generator seeded when it is made from the clock, the tick count
// and the process id, so that two setups started in the same second draw
// different names. Not for secrets: a name someone else took is passed
// over, never trusted.
class SystemRandomNumbers : public RandomNumbers {
public:
    SystemRandomNumbers();
    uint32_t next() override;

private:
    uint64_t state_;
};
