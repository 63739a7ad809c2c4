#pragma once

#include <cstdint>

#include "core/GrowArray.h"
#include "core/TextString.h"
#include "xml/XmlAttribute.h"
#include "xml/XmlNode.h"

// One element of a parsed document. Children and attributes are held by value
// in growable arrays, so a pointer to an element or attribute stays valid only
// until its document is loaded again, assigned to or destroyed.
//
// Every child's parent link always refers to the element that holds it (it is
// corrected whenever an array moves its elements), and copying, destroying
// and writing out a tree walk it by those links instead of recursing, so that
// a deeply nested document cannot exhaust the stack.
class XmlElement : public XmlNode {
public:
    XmlElement() = default;
    // Copies the whole subtree; the copy is not inside any element.
    XmlElement(const XmlElement& other);
    XmlElement(XmlElement&& other) noexcept;
    XmlElement& operator=(const XmlElement&) = delete;
    XmlElement& operator=(XmlElement&&) = delete;
    virtual ~XmlElement();

    const char* value() const override;
    const char* name() const override;
    const char* text() const override;
    const XmlElement* parent() const override;
    int countChildrenWhere(const char* tag, const char* attributeName,
                           const char* attributeValue) const override;
    int countChildren(const char* tag) const override;
    int childCount() const override;
    const XmlElement* findChildWhere(const char* tag, const char* attributeName,
                                     const char* attributeValue,
                                     int index) const override;
    const XmlElement* findChild(const char* tag, int index) const override;
    const XmlElement* childAt(int index) const override;
    int attributeCount() const override;
    const XmlAttribute* findAttribute(const char* name) const override;
    const XmlAttribute* attributeAt(int index) const override;
    TextString toXml() const override;
    int32_t lineOf(int which) const override;
    int32_t kind() const override;

protected:
    // Replaces this element's contents with deep copies of `other`'s; a null
    // name or text of `other` leaves this one's as it was. Answers false when
    // memory ran out (the copy is then incomplete).
    bool replaceContents(const XmlElement& other);
    // Removes every child (iteratively) and every attribute.
    void removeChildrenAndAttributes();

private:
    friend class XmlTreeWalk;
    template <class Source>
    friend class XmlScanner;

    // Appends an empty child whose parent is this element; null when out of
    // memory.
    XmlElement* appendChild();
    bool copyOwnFields(const XmlElement& other);
    void adoptChildren();
    void destroyChildren();

    TextString name_;
    TextString text_;
    GrowArray<XmlAttribute> attributes_;
    GrowArray<XmlElement> children_;
    XmlElement* parent_ = nullptr;
    int32_t openLine_ = 0;
    int32_t closeLine_ = 0;
    int32_t firstTextLine_ = 0;
    int32_t kind_ = 0;
};
