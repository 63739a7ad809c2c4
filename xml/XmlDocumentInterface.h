#pragma once

#include <cstdint>

#include "xml/RefCounted.h"

class ByteStream;
class XmlElement;

// A loadable XML document. The order of the operations (after the three of
// RefCounted) is part of the interface.
class XmlDocumentInterface : public RefCounted {
public:
    // Takes a copy of the other's stream and replaces this document's tree
    // with a deep copy of the other's. Answers this document.
    virtual XmlDocumentInterface& assign(const XmlDocumentInterface& other) = 0;
    // Parses the stream's whole content and appends it to the tree. Answers 0,
    // or a negative registered error code with `line` (when not null) set as
    // the parser tells; on failure the tree has no children left.
    virtual int32_t load(const ByteStream& stream, int32_t* line) = 0;
    // The root of the tree: the document's own element part.
    virtual const XmlElement* root() const = 0;

protected:
    ~XmlDocumentInterface() = default;
};
