// libFuzzer target for the XML parser: every input is parsed as 8-bit
// content, as 16-bit content of both byte orders (odd lengths included), and
// through a document load that picks the width from the byte-order mark. The
// resulting trees are walked, written back, copied and destroyed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ByteStream.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Every parent link points at the element that holds the child.
int checkTree(const XmlElement& element, int depth) {
    int count = 1;
    if (depth > 200) return count;  // deeper trees are walked by the library
    for (int i = 0; i < element.childCount(); ++i) {
        const XmlElement* child = element.childAt(i);
        check(child->parent() == &element);
        check(child->kind() == 1);
        check(child->name() != nullptr);
        for (int a = 0; a < child->attributeCount(); ++a) {
            check(child->attributeAt(a)->name.length() > 0);
        }
        count += checkTree(*child, depth + 1);
    }
    return count;
}

void exercise(XmlElement& root, int32_t code) {
    if (code != 0) {
        check(code < 0);
        check(root.childCount() == 0);
        return;
    }
    check(root.kind() == 0);
    checkTree(root, 0);
    TextString markup = root.toXml();
    check(!markup.isNull());
    XmlElement copy(root);
    check(copy.childCount() == root.childCount());
    if (root.childCount() > 0) {
        const XmlElement* first = root.childAt(0);
        root.findChildWhere(first->name(), "name", nullptr, 0);
        root.countChildrenWhere(first->name(), "name", "x");
        check(root.findChild(first->name(), 0) == first);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    // One document keeps the registry (and so the codes) alive throughout.
    static XmlDocument* keeper = new XmlDocument;
    (void)keeper;

    // Exactly `size` bytes on the heap, so that any read past the content
    // is a sanitizer report.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);

    {
        XmlDocument document;
        int32_t line = 0;
        exercise(document,
                 XmlParser::parse(document, bytes, uint32_t(size), &line));
    }
    {
        XmlDocument document;
        exercise(document,
                 XmlParser::parse16(document, bytes, uint32_t(size), nullptr));
    }
    {
        XmlDocument document;
        exercise(document, XmlParser::parse16BigEndian(
                               document, bytes, uint32_t(size), nullptr));
    }
    {
        XmlDocument document;
        ByteStream stream;
        stream.attachMemory(bytes, uint32_t(size), nullptr);
        int32_t first = document.load(stream, nullptr);
        exercise(document, first);
        // A second load appends, or clears everything on failure.
        int before = document.childCount();
        int32_t second = document.load(stream, nullptr);
        if (first == 0 && second == 0) {
            check(document.childCount() == 2 * before);
        }
        exercise(document, second);
        XmlDocument assigned;
        assigned.assign(document);
        check(assigned.childCount() == document.childCount());
    }
    std::free(bytes);
    return 0;
}
