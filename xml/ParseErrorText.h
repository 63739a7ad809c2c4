#pragma once

#include <cstdint>
#include <string>

// The text a reader shows for a document that failed to load: "Couldn't
// parse XML : " and the registry's message for `code`, its %d replaced by
// `line` and its %s by `fileName`; "Couldn't parse XML - unknown error." when
// the registry (which must exist: a document keeps it alive) has no message.
std::string parseErrorText(int32_t code, int32_t line, const char* fileName);

// The message's own substitution: each "%d" becomes `line`, each "%s"
// `fileName`, "%%" a percent sign; any other '%' stays as it is. Only these
// conversions are ever expanded, whatever text was registered.
std::string formatErrorMessage(const char* format, int32_t line,
                               const char* fileName);
