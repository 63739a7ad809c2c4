/*
 * Formats the tool's messages and makes names printable. The two report functions write to stderr
 * and return the matching exit code, so a command can report and return in one statement.
 */
#include "tools/pack/ToolMessages.h"

#include <cstdio>

std::string withoutControls(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned bytes matter here: as negative chars, UTF-8 bytes would fail the range test and
    // index hex out of bounds. ESC comes out as \x1b.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out += char(c);
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

int reportFault(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "%s: %s: %s\n", ToolName,
                 withoutControls(file).c_str(), withoutControls(what).c_str());
    return ExitFault;
}

int reportUsage(const std::string& command, const std::string& what) {
    std::fprintf(stderr, "%s: %s: %s\n", ToolName,
                 withoutControls(command).c_str(),
                 withoutControls(what).c_str());
    std::fprintf(stderr, "Try '%s help %s' for more information.\n", ToolName,
                 command.c_str());
    return ExitUsage;
}

// Backslash and quote are escaped too, so a name cannot imitate an escape or close the quotes
// early.
std::string quoteName(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c <= 0x7e && c != '\\' && c != '"') {
            out += char(c);
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}
