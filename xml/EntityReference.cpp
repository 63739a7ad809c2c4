/*
 * Decodes references in 8-bit or 16-bit content and reads entity declarations into the list that
 * the decoding searches. Both widths run through decodeReferenceAt and differ only in the source
 * they wrap. A declared value is stored already expanded, against the entities declared before it.
 */
#include "xml/EntityReference.h"

#include "xml/ErrorRegistry.h"
#include "xml/ScanText.h"
#include "xml/XmlParser.h"

using namespace xmlscan;

bool decodeReference(const uint8_t* content, size_t* position, size_t end,
                     const StringPairList& entities, ReferenceText* result) {
    return decodeReferenceAt(Source8(content, end), position, end, entities,
                             result);
}

bool decodeReference16(const uint8_t* content, size_t* position, size_t end,
                       const StringPairList& entities, ReferenceText* result) {
    // The source is sized in bytes, but position and end count units: 10 units are 20 bytes.
    return decodeReferenceAt(Source16(content, end * 2, false), position, end,
                             entities, result);
}

namespace {

// Sixteen times the content, and never less than 64 KiB.
constexpr size_t kReferenceTextPerUnit = 16;
constexpr size_t kReferenceTextFloor = 64 * 1024;

const char* skipWhitespace(const char* p) {
    while (*p != 0 && isWhitespace(uint8_t(*p))) ++p;
    return p;
}

}  // namespace

size_t referenceTextBudget(size_t units) {
    const size_t most = ~size_t(0);
    // Dividing first keeps the sum below from wrapping; a huge count gets the largest size_t. 1000
    // units give 16000 + 65536 = 81536.
    if (units > (most - kReferenceTextFloor) / kReferenceTextPerUnit) {
        return most;
    }
    return units * kReferenceTextPerUnit + kReferenceTextFloor;
}

// The declaration is `<!ENTITY name value!>`: a name (double quotes group
// words), whitespace, and a value read up to the first whitespace outside
// quotes, with references outside quotes decoded a second time.
int32_t readEntityDeclaration(const char* text, StringPairList& entities,
                              size_t* budget) {
    const char* p = skipWhitespace(text);
    const char* nameStart = p;
    bool quoted = false;
    while (*p != 0 && (quoted || !isWhitespace(uint8_t(*p)))) {
        if (*p == '"') quoted = !quoted;
        ++p;
    }
    // The text ended within the name, or a quote in it was never closed.
    if (*p == 0) return xmlParserErrorCode(XmlErrorEntitySyntax);
    const char* nameEnd = p;
    if (nameEnd - nameStart >= 2 && nameStart[0] == '"' && nameEnd[-1] == '"') {
        ++nameStart;
        --nameEnd;
    }

    const char* valueStart = skipWhitespace(p);
    // Trailing whitespace goes first, so that a closing quote is the last character and the test
    // below sees it.
    const char* valueEnd = valueStart + std::strlen(valueStart);
    while (valueEnd > valueStart && isWhitespace(uint8_t(valueEnd[-1]))) {
        --valueEnd;
    }
    quoted = false;
    if (valueEnd - valueStart >= 2 && valueStart[0] == '"' &&
        valueEnd[-1] == '"') {
        ++valueStart;
        --valueEnd;
        // The opening quote is gone, so the loop must start inside quotes: "a &b; c" keeps its
        // spaces and its reference undecoded.
        quoted = true;
    }

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(valueStart);
    const size_t end = size_t(valueEnd - valueStart);
    ByteBuffer value;
    bool ok = value.append("", 0);
    for (size_t i = 0; ok && i < end; ++i) {
        char c = valueStart[i];
        if (!quoted && isWhitespace(uint8_t(c))) break;
        // Inner quotes toggle the state but stay in the value: a"b c"d is stored whole.
        if (c == '"') quoted = !quoted;
        if (c == '&' && !quoted) {
            ReferenceText reference;
            size_t at = i;
            // A reference that does not decode falls through, and its '&' is kept as text.
            if (decodeReference(bytes, &at, end, entities, &reference)) {
                if (budget != nullptr) {
                    // Compared before subtracting, as the unsigned budget would wrap.
                    if (reference.length > *budget) {
                        return basicErrorCode(BasicOutOfMemory);
                    }
                    *budget -= reference.length;
                }
                ok = value.append(reference.text, reference.length);
                // Now at the ';', which the loop's ++i steps over.
                i = at;
                continue;
            }
        }
        ok = value.append(&c, 1);
    }
    if (!ok || !entities.append(nameStart, size_t(nameEnd - nameStart),
                                value.data(), value.length())) {
        return basicErrorCode(BasicOutOfMemory);
    }
    return 0;
}
