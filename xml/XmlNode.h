#pragma once

#include <cstdint>

#include "core/TextString.h"

class XmlElement;
struct XmlAttribute;

// Which line lineOf answers.
enum XmlLine : int {
    XmlOpenLine = 0,       // the '<' of the open tag
    XmlCloseLine = 1,      // the '<' of the close tag, or the '/' of "/>"
    XmlFirstTextLine = 2,  // the first non-whitespace character of the text
};

// The element operations of the XML model. The order of the operations is
// part of the interface. Names, tags and attribute values are compared by
// textEqualsIgnoreCase: null equals only null, letters ignore ASCII case.
// Position arguments count only the children that match.
class XmlNode {
public:
    // The same as text().
    virtual const char* value() const = 0;
    // The tag name as written; null for a document's root.
    virtual const char* name() const = 0;
    // The character data directly inside the element, in document order;
    // null for `<a/>`, empty for `<a></a>`.
    virtual const char* text() const = 0;
    virtual const XmlElement* parent() const = 0;
    // Children named `tag` whose first `attributeName` attribute exists and
    // has a value equal to `attributeValue`.
    virtual int countChildrenWhere(const char* tag, const char* attributeName,
                                   const char* attributeValue) const = 0;
    virtual int countChildren(const char* tag) const = 0;
    virtual int childCount() const = 0;
    // The index-th (0 = first) of the children countChildrenWhere counts;
    // null when there are not that many or index is negative.
    virtual const XmlElement* findChildWhere(const char* tag,
                                             const char* attributeName,
                                             const char* attributeValue,
                                             int index) const = 0;
    // The index-th child named `tag`; null when there are not that many.
    virtual const XmlElement* findChild(const char* tag, int index) const = 0;
    virtual const XmlElement* childAt(int index) const = 0;
    virtual int attributeCount() const = 0;
    // The first attribute named `name`.
    virtual const XmlAttribute* findAttribute(const char* name) const = 0;
    virtual const XmlAttribute* attributeAt(int index) const = 0;
    // The element written back as markup (a root: its children's markup).
    virtual TextString toXml() const = 0;
    // XmlOpenLine, XmlCloseLine or XmlFirstTextLine; 0 for any other value.
    virtual int32_t lineOf(int which) const = 0;
    // 1 for an element made from an open tag, 0 otherwise.
    virtual int32_t kind() const = 0;

protected:
    ~XmlNode() = default;
};
