/*
 * Fills one-argument templates and checks that a text has the conversions its caller expects.
 */
#include "lang/TextTemplate.h"

#include "core/TemplateFormat.h"

std::string fillTemplate(const char* text, const char* argument) {
    return formatTemplate(
        text, TemplateValues::ofText(argument != nullptr ? argument : ""));
}

const char* templateFault(const char* text, int arguments) {
    if (text == nullptr) text = "";
    int found = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') continue;
        // Stepping over both characters keeps "%%s" from counting as "%s": it is a literal percent
        // sign followed by an s.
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
