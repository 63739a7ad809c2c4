#pragma once

class XmlElement;

// The value of the element's first attribute named `name`; `fallback` when
// there is none or its value is null or empty. The element must not be null.
const char* attributeValue(const XmlElement* element, const char* name,
                           const char* fallback);
