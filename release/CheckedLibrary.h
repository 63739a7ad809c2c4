#pragma once

// Forced into every C++ file of the release build. The library's checked
// mode stays on (an index past the end, front() of an empty container end
// the process through std::__glibcxx_assert_fail), but a failed check passes
// no file, line, function or condition text: those texts were about 1 KB
// for each source file that indexes a string, and the release runtime's
// handler never shows them.
#include <bits/c++config.h>

#ifdef _GLIBCXX_ASSERTIONS
#undef __glibcxx_assert_impl
#define __glibcxx_assert_impl(_Condition)                         \
    if (__builtin_expect(!bool(_Condition), false)) {             \
        __glibcxx_constexpr_assert(false);                        \
        std::__glibcxx_assert_fail(nullptr, 0, nullptr, nullptr); \
    }
#endif
