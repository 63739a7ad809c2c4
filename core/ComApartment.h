#pragma once

#include <objbase.h>

// COM for the calling thread (a single-threaded apartment, as the shell's
// link objects and folder browser want) for as long as the holder lives;
// ended again only when this holder started it, so a thread that already
// had COM keeps it.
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
