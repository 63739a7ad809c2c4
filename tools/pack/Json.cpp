/*
 * Turns byte strings and numbers into JSON text, escaping byte by byte so the output is pure
 * ASCII.
 */
#include "tools/pack/Json.h"

#include <cstdio>

namespace json {

std::string quote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string number(uint64_t value) {
    return std::to_string(value);
}

}  // namespace json
