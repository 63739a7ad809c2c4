/*
 * Builds the text shown for a failed load: looks the code up in the registry, expands the
 * message's conversions and adds a prefix, or falls back to one fixed string.
 */
#include "xml/ParseErrorText.h"

#include "core/TemplateFormat.h"
#include "xml/ErrorRegistry.h"
#include "xml/XmlNames.h"

std::string formatErrorMessage(const char* format, int32_t line,
                               const char* fileName) {
    // A null file name expands as empty text.
    return formatTemplate(
        format, TemplateValues::ofText(fileName != nullptr ? fileName : "")
                    .withNumber(line));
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
