// Linked into the release setup and uninstaller only. With the C++ library,
// every snprintf of a Windows program goes to the C runtime extension's own
// printf engine, which brings floating-point conversion and its tables: about
// 20 KB of the setup for formats it never uses. The setup formats only strings
// and unsigned numbers (%s, %u, %x, %X, with widths and zero padding), which
// the system's msvcrt.dll formats alike; this takes the extension's place and
// keeps the C99 contract the callers rely on: the result always ends with a
// NUL inside the buffer, and the return value is the full length, so that
// a caller sees when the text was cut.
#include <cstdarg>
#include <cstddef>
#include <cstdio>

extern "C" int __mingw_vsnprintf(char* buffer, size_t size, const char* format,
                                 va_list arguments) {
    va_list counting;
    va_copy(counting, arguments);
    const int length = _vscprintf(format, counting);
    va_end(counting);
    if (size == 0) return length;
    if (length < 0) {
        buffer[0] = '\0';
        return length;
    }
    // msvcrt writes at most `size` characters and no NUL when the text
    // fills them.
    _vsnprintf(buffer, size, format, arguments);
    buffer[size_t(length) < size ? size_t(length) : size - 1] = '\0';
    return length;
}

extern "C" int __mingw_snprintf(char* buffer, size_t size, const char* format,
                                ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = __mingw_vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
