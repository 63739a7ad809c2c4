#pragma once

#include <string>

// Catalogue templates ("Installing File: %s") with their one argument,
// filled by core/TemplateFormat.h: only "%s" and "%%" are conversions.

// `text` with each "%s" replaced by `argument` and each "%%" by "%"; any
// other '%' stays as it is. A null text gives the empty string.
std::string fillTemplate(const char* text, const char* argument);

// Why `text` is no template with `arguments` (0 or 1) "%s", or null when it
// is one: the count of "%s" differs, or it holds another conversion that a
// printf-style reader would expand.
const char* templateFault(const char* text, int arguments);
