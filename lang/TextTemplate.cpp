#include "lang/TextTemplate.h"

std::string fillTemplate(const char* text, const char* argument) {
    std::string out;
    if (text == nullptr) return out;
    if (argument == nullptr) argument = "";
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += argument;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

const char* templateFault(const char* text, int arguments) {
    if (text == nullptr) text = "";
    int found = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
        } else if (p[1] == 's') {
            ++found;
            ++p;
        } else if (arguments > 0) {
            return "holds a '%' conversion other than %s";
        }
    }
    if (found == arguments) return nullptr;
    if (arguments == 0) return "holds a %s, but nothing fills it in";
    return found == 0 ? "lacks its %s" : "holds more than one %s";
}
