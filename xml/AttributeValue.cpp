/*
 * Looks up one attribute and folds three cases, absent, null and empty, into the caller's
 * fallback, leaving one result.
 */
#include "xml/AttributeValue.h"

#include "xml/XmlElement.h"

const char* attributeValue(const XmlElement* element, const char* name,
                           const char* fallback) {
    const XmlAttribute* attribute = element->findAttribute(name);
    if (attribute == nullptr || attribute->value.isNull() ||
        attribute->value.length() == 0) {
        return fallback;
    }
    return attribute->value.c_str();
}
