#pragma once

#include <string>

// A translation catalogue as the carried ones are written: 8-bit text, CRLF
// line ends, tab-indented items, the declared line-break entity, built-in
// and Latin-1 references, CDATA items, empty and self-closing items.
std::string makeCatalogue(int items);

// The same text without its entity declaration line, which no conforming
// XML parser accepts outside a document type declaration.
std::string withoutEntityDeclaration(const std::string& catalogue);
