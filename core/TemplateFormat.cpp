#include "core/TemplateFormat.h"

std::string formatTemplate(const char* format, const TemplateValues& values) {
    std::string out;
    if (format == nullptr) return out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] == 's' && values.text != nullptr) {
            out += values.text;
            ++p;
        } else if (p[1] == 'd' && values.hasNumber) {
            out += std::to_string(values.number);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
