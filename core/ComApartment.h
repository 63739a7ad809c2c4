#pragma once

#include <objbase.h>

// COM for the calling thread (a single-threaded apartment, as the shell's
// link objects and folder browser want) for as long as the holder lives.
// Every call that succeeded is balanced, S_FALSE included (the thread had
// COM already: the count goes up and comes down again, so that thread keeps
// its COM); a call that failed (RPC_E_CHANGED_MODE: the thread is in another
// kind of apartment, which stays usable) is not.
class ComApartment {
public:
    ComApartment()
        : initialized_(
              SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool initialized() const { return initialized_; }

private:
    bool initialized_;
};
