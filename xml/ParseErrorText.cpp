#include "xml/ParseErrorText.h"

#include "xml/ErrorRegistry.h"
#include "xml/XmlNames.h"

std::string formatErrorMessage(const char* format, int32_t line,
                               const char* fileName) {
    std::string out;
    for (const char* p = format; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(line);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            if (fileName != nullptr) out += fileName;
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

std::string parseErrorText(int32_t code, int32_t line, const char* fileName) {
    ErrorRegistry* registry = currentErrorRegistry();
    ErrorMessage* message =
        registry != nullptr ? registry->messageForCode(code, nullptr) : nullptr;
    if (message == nullptr || message->text == nullptr) {
        return kParseErrorUnknown;
    }
    return kParseErrorPrefix +
           formatErrorMessage(message->text, line, fileName);
}
