#pragma once

#include <windows.h>

// One small owning holder per kind of Win32 handle: the destructor closes,
// nothing copies, release() hands the handle over and reset() closes the old
// one first. Every early return is then leak-free without a cleanup ladder.
namespace handles {

// How each kind is closed and which values mean "no handle".
struct KernelTraits {
    using Type = HANDLE;
    static Type none() { return nullptr; }
    // Some functions answer null, others INVALID_HANDLE_VALUE; neither is a
    // handle to close.
    static bool valid(Type h) {
        return h != nullptr && h != INVALID_HANDLE_VALUE;
    }
    static void close(Type h) { CloseHandle(h); }
};

struct FindTraits {
    using Type = HANDLE;
    static Type none() { return INVALID_HANDLE_VALUE; }
    static bool valid(Type h) {
        return h != nullptr && h != INVALID_HANDLE_VALUE;
    }
    static void close(Type h) { FindClose(h); }
};

struct GdiTraits {
    using Type = HGDIOBJ;
    static Type none() { return nullptr; }
    static bool valid(Type h) { return h != nullptr; }
    static void close(Type h) { DeleteObject(h); }
};

struct ModuleTraits {
    using Type = HMODULE;
    static Type none() { return nullptr; }
    static bool valid(Type h) { return h != nullptr; }
    static void close(Type h) { FreeLibrary(h); }
};

template <typename Traits>
class Owned {
public:
    using Type = typename Traits::Type;

    explicit Owned(Type raw = Traits::none()) : raw_(raw) {}
    ~Owned() { close(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : raw_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Type get() const { return raw_; }
    explicit operator bool() const { return Traits::valid(raw_); }
    // The handle, no longer owned here.
    Type release() {
        Type raw = raw_;
        raw_ = Traits::none();
        return raw;
    }
    void reset(Type raw = Traits::none()) {
        if (raw == raw_) return;
        close();
        raw_ = raw;
    }

private:
    void close() {
        if (Traits::valid(raw_)) Traits::close(raw_);
        raw_ = Traits::none();
    }

    Type raw_;
};

}  // namespace handles

// CloseHandle: files, mappings, processes, threads, events, mutexes.
using KernelHandle = handles::Owned<handles::KernelTraits>;
// FindClose: a directory listing of FindFirstFile.
using FindHandle = handles::Owned<handles::FindTraits>;
// DeleteObject: fonts, brushes, pens, bitmaps, regions. Deselect it from
// every device context before the holder goes.
using GdiObject = handles::Owned<handles::GdiTraits>;
// FreeLibrary: a module this process loaded.
using ModuleHandle = handles::Owned<handles::ModuleTraits>;
