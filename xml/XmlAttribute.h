#pragma once

#include <cstdint>

#include "core/TextString.h"

// One attribute of an element, held by value in its element.
struct XmlAttribute {
    TextString name;   // never empty
    TextString value;  // null when the attribute has no "=", empty for a=""
    // The line at the character that ends the attribute (for a line feed,
    // the line after it).
    int32_t line = 0;
};
