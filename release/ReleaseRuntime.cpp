// Linked into the release setup and uninstaller only. The setup never throws
// and never catches; the few standard containers it uses would still reach the
// C++ runtime's throw helpers on a failure (a string too long, memory gone),
// and through them the whole exception machinery, its unwinder and the
// terminate handler's name demangler: over 100 KB of the program for paths
// that can only end the process. These definitions take the place of the
// runtime's own and end the process directly, as an uncaught exception
// would.
#include <windows.h>

#include <bits/functexcept.h>

#include <cstdlib>
#include <new>

namespace std {

void __throw_bad_exception() {
    abort();
}
void __throw_bad_alloc() {
    abort();
}
void __throw_bad_array_new_length() {
    abort();
}
void __throw_bad_cast() {
    abort();
}
void __throw_bad_typeid() {
    abort();
}
// An empty std::function called (the summary composes through one).
void __throw_bad_function_call() {
    abort();
}
void __throw_logic_error(const char*) {
    abort();
}
void __throw_domain_error(const char*) {
    abort();
}
void __throw_invalid_argument(const char*) {
    abort();
}
void __throw_length_error(const char*) {
    abort();
}
void __throw_out_of_range(const char*) {
    abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    abort();
}
void __throw_runtime_error(const char*) {
    abort();
}
void __throw_range_error(const char*) {
    abort();
}
void __throw_overflow_error(const char*) {
    abort();
}
void __throw_underflow_error(const char*) {
    abort();
}
void __throw_system_error(int) {
    abort();
}
#ifdef _GLIBCXX_ASSERTIONS
// The checks of the containers' element access end the process.
void __glibcxx_assert_fail(const char*, int, const char*,
                           const char*) noexcept {
    abort();
}
#endif

}  // namespace std

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    abort();
}

}  // namespace __gnu_cxx

// The runtime's prebuilt string code carries unwinding tables that name the
// C++ personality routine; with nothing ever thrown it is never called, and
// this one keeps the unwinder out of the program.
extern "C" int __gxx_personality_v0(int, int, unsigned long long, void*,
                                    void*) {
    abort();
}

// The same code has catch-and-rethrow paths, for the same exceptions that
// never come.
extern "C" void* __cxa_begin_catch(void*) noexcept {
    abort();
}
extern "C" void __cxa_end_catch() {
    abort();
}
extern "C" void __cxa_rethrow() {
    abort();
}
extern "C" void _Unwind_Resume(void*) {
    abort();
}

// Allocation that fails answers null, which the setup checks everywhere;
// the runtime's own nothrow new catches an exception to get there. The
// throwing forms end the process, as their uncaught bad_alloc would.
void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) abort();
    return block;
}

void* operator new[](std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) abort();
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}

// Function-local statics: the runtime's guard would bring its exception
// support and the POSIX thread layer. One process-wide recursive lock
// serialises first initialisations instead; the first byte of a guard is
// set once its static is complete.
namespace {

volatile LONG guardOwner = 0;
LONG guardDepth = 0;

void lockGuards() {
    LONG self = LONG(GetCurrentThreadId());
    if (guardOwner == self) {
        ++guardDepth;
        return;
    }
    while (InterlockedCompareExchange(&guardOwner, self, 0) != 0) Sleep(0);
    guardDepth = 1;
}

void unlockGuards() {
    if (--guardDepth == 0) InterlockedExchange(&guardOwner, 0);
}

bool guardDone(const volatile char* guard) {
    bool done = *guard != 0;
    MemoryBarrier();
    return done;
}

}  // namespace

extern "C" int __cxa_guard_acquire(long long* guard) {
    volatile char* done = reinterpret_cast<volatile char*>(guard);
    if (guardDone(done)) return 0;
    lockGuards();
    if (guardDone(done)) {
        unlockGuards();
        return 0;
    }
    return 1;
}

extern "C" void __cxa_guard_release(long long* guard) {
    MemoryBarrier();
    *reinterpret_cast<volatile char*>(guard) = 1;
    unlockGuards();
}

extern "C" void __cxa_guard_abort(long long*) {
    unlockGuards();
}

// The start-up code patches pseudo relocations: references to data another
// DLL exports, made without dllimport. The setup's code reaches every DLL
// datum through its import (the headers declare them so), so the list the
// linker collects is empty; the runtime's patcher would still bring 1.5 KB
// of code, its error texts and its VirtualProtect calls. Should a reference
// like that ever appear, the process ends here before anything runs with an
// unpatched address.
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST__[];
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST_END__[];

extern "C" void _pei386_runtime_relocator() {
    // As addresses the compiler cannot see through: two distinct arrays
    // would otherwise compare unequal by definition.
    const char* start = __RUNTIME_PSEUDO_RELOC_LIST__;
    const char* end = __RUNTIME_PSEUDO_RELOC_LIST_END__;
    __asm__("" : "+r"(start), "+r"(end));
    if (start != end) abort();
}

// A math function's domain or range error takes the C library's default
// answer (errno and the returned value) without the runtime's report on the
// standard error stream, which a window program does not have.
struct _exception;
extern "C" int _matherr(struct _exception*) {
    return 0;
}
