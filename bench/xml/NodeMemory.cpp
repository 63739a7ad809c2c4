#include "NodeMemory.h"

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "CatalogueText.h"
#include "core/ByteStream.h"
#include "xml/XmlDocument.h"

namespace {

constexpr double kGoal = 4.0;

// Bytes the C heap hands out at this moment, small blocks and mapped ones.
// Both parsers allocate through malloc, so the same count covers both,
// allocator overhead included.
size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Sample {
    const char* name;
    std::string lyrenta;  // as the system's documents are written
    std::string pugixml;  // the same elements in conforming XML
    size_t elements;
};

// The shape of the attack: millions of tiny elements in one parent, each with
// one attribute and a little text.
Sample smallElements(size_t count) {
    std::string text = "<list>\n";
    for (size_t i = 0; i < count; ++i) {
        text += "<e k=\"" + std::to_string(i % 1000) + "\">x</e>\n";
    }
    text += "</list>\n";
    return Sample{"small elements", text, text, count + 1};
}

// Elements inside each other, each with one child.
Sample nestedElements(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "<n>";
    for (size_t i = 0; i < depth; ++i) text += "</n>";
    return Sample{"nested elements", text, text, depth};
}

Sample catalogueSample(int items) {
    std::string text = makeCatalogue(items);
    return Sample{"catalogue", text, withoutEntityDeclaration(text),
                  size_t(items) + 5};
}

size_t lyrentaBytes(const std::string& text) {
    std::string content = text;
    ByteStream stream;
    stream.attachMemory(reinterpret_cast<uint8_t*>(&content[0]),
                        uint32_t(content.size()), nullptr);
    size_t before = heapInUse();
    auto document = std::make_unique<XmlDocument>();
    if (document->load(stream, nullptr) != 0) return 0;
    return heapInUse() - before;
}

size_t pugixmlBytes(const std::string& text) {
    size_t before = heapInUse();
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_buffer(text.data(), text.size(), pugi::parse_default,
                               pugi::encoding_latin1)) {
        return 0;
    }
    return heapInUse() - before;
}

}  // namespace

void reportNodeMemory() {
    // The first document registers the parser's messages; that is not part
    // of any tree.
    XmlDocument keepsTheRegistry;
    const Sample samples[] = {catalogueSample(500), smallElements(1000000),
                              nestedElements(100000)};
    for (const Sample& sample : samples) {
        size_t ours = lyrentaBytes(sample.lyrenta);
        size_t theirs = pugixmlBytes(sample.pugixml);
        if (ours == 0 || theirs == 0) {
            std::printf("node memory, %s: a parse failed\n", sample.name);
            continue;
        }
        std::printf(
            "node memory, %s (%zu elements, %zu bytes of input): lyrenta %zu "
            "bytes (%.0f per element, %.1fx the input), pugixml %zu bytes "
            "(%.0f per element); ratio %.2f (goal <= %.1f)\n",
            sample.name, sample.elements, sample.lyrenta.size(), ours,
            double(ours) / double(sample.elements),
            double(ours) / double(sample.lyrenta.size()), theirs,
            double(theirs) / double(sample.elements),
            double(ours) / double(theirs), kGoal);
    }
}
