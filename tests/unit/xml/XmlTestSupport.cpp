/*
 * Turns parsed trees into text and text into input bytes, so a test can state both sides of a
 * parse as strings. encode makes the document for one Width, the parser under test reads it, and
 * dumpTree renders the tree that came out. The dump is built by a recursive walk that appends to a
 * single string. allWidths and widthTestName supply the values and case names for a gtest suite
 * parameterized over Width.
 */
#include "XmlTestSupport.h"

#include <cstdio>

#include "xml/XmlAttribute.h"
#include "xml/XmlElement.h"

namespace {

// Bytes are read as unsigned so that 0xE9 compares as 233 and prints as \xE9; a signed char would
// be negative and print sign-extended.
void putEscaped(std::string& out, const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
         *p != 0; ++p) {
        switch (*p) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (*p < 0x20 || *p >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", *p);
                out += hex;
            } else {
                out += char(*p);
            }
        }
    }
}

// Children are dumped after the element's own attributes and text, each behind one space. An
// element a with a null attribute b and an empty child c gives (a @b=~ (c)).
void dumpInto(std::string& out, const XmlElement& element) {
    out += '(';
    if (element.name() == nullptr) {
        out += '#';
    } else {
        putEscaped(out, element.name());
    }
    for (int i = 0; i < element.attributeCount(); ++i) {
        const XmlAttribute* attribute = element.attributeAt(i);
        out += " @";
        putEscaped(out, attribute->name.c_str());
        out += '=';
        // Null and empty stay distinct: null gives ~ and an empty value gives a pair of quotes.
        if (attribute->value.isNull()) {
            out += '~';
        } else {
            out += '"';
            putEscaped(out, attribute->value.c_str());
            out += '"';
        }
    }
    if (element.text() != nullptr) {
        out += " '";
        putEscaped(out, element.text());
        out += '\'';
    }
    for (int i = 0; i < element.childCount(); ++i) {
        out += ' ';
        dumpInto(out, *element.childAt(i));
    }
    out += ')';
}

}  // namespace

std::string dumpTree(const XmlElement& element) {
    std::string out;
    dumpInto(out, element);
    return out;
}

std::string widthTestName(const testing::TestParamInfo<Width>& info) {
    switch (info.param) {
    case Width::Narrow: return "Narrow";
    case Width::Wide: return "Wide";
    case Width::WideBigEndian: return "WideBigEndian";
    }
    return "Unknown";
}

std::vector<Width> allWidths() {
    return {Width::Narrow, Width::Wide, Width::WideBigEndian};
}

// Input bytes are widened, not decoded: "A" becomes FF FE 41 00 or FE FF 00 41, and the UTF-8 pair
// C3 A9 becomes two units, 00C3 and 00A9.
std::vector<uint8_t> encode(const std::string& text, Width width) {
    std::vector<uint8_t> bytes;
    if (width == Width::Narrow)
        return std::vector<uint8_t>(text.begin(), text.end());
    bool big = width == Width::WideBigEndian;
    bytes.push_back(big ? 0xFE : 0xFF);
    bytes.push_back(big ? 0xFF : 0xFE);
    for (unsigned char c : text) {
        bytes.push_back(big ? 0 : c);
        bytes.push_back(big ? c : 0);
    }
    return bytes;
}
