#include "xml/EntityReference.h"

#include "xml/ErrorRegistry.h"
#include "xml/ScanText.h"
#include "xml/XmlParser.h"

namespace xmlscan {

// The five entities of XML, then the Latin-1 set of HTML 4 in the order of
// their characters (160 to 255). Searched in this order.
const BuiltinEntity kBuiltinEntities[kBuiltinEntityCount] = {
    {"&amp;", 5, '&'},
    {"&lt;", 4, '<'},
    {"&gt;", 4, '>'},
    {"&apos;", 6, '\''},
    {"&quot;", 6, '"'},
    {"&nbsp;", 6, char(160)},
    {"&iexcl;", 7, char(161)},
    {"&cent;", 6, char(162)},
    {"&pound;", 7, char(163)},
    {"&curren;", 8, char(164)},
    {"&yen;", 5, char(165)},
    {"&brvbar;", 8, char(166)},
    {"&sect;", 6, char(167)},
    {"&uml;", 5, char(168)},
    {"&copy;", 6, char(169)},
    {"&ordf;", 6, char(170)},
    {"&laquo;", 7, char(171)},
    {"&not;", 5, char(172)},
    {"&shy;", 5, char(173)},
    {"&reg;", 5, char(174)},
    {"&macr;", 6, char(175)},
    {"&deg;", 5, char(176)},
    {"&plusmn;", 8, char(177)},
    {"&sup2;", 6, char(178)},
    {"&sup3;", 6, char(179)},
    {"&acute;", 7, char(180)},
    {"&micro;", 7, char(181)},
    {"&para;", 6, char(182)},
    {"&middot;", 8, char(183)},
    {"&cedil;", 7, char(184)},
    {"&sup1;", 6, char(185)},
    {"&ordm;", 6, char(186)},
    {"&raquo;", 7, char(187)},
    {"&frac14;", 8, char(188)},
    {"&frac12;", 8, char(189)},
    {"&frac34;", 8, char(190)},
    {"&iquest;", 8, char(191)},
    {"&Agrave;", 8, char(192)},
    {"&Aacute;", 8, char(193)},
    {"&Acirc;", 7, char(194)},
    {"&Atilde;", 8, char(195)},
    {"&Auml;", 6, char(196)},
    {"&Aring;", 7, char(197)},
    {"&AElig;", 7, char(198)},
    {"&Ccedil;", 8, char(199)},
    {"&Egrave;", 8, char(200)},
    {"&Eacute;", 8, char(201)},
    {"&Ecirc;", 7, char(202)},
    {"&Euml;", 6, char(203)},
    {"&Igrave;", 8, char(204)},
    {"&Iacute;", 8, char(205)},
    {"&Icirc;", 7, char(206)},
    {"&Iuml;", 6, char(207)},
    {"&ETH;", 5, char(208)},
    {"&Ntilde;", 8, char(209)},
    {"&Ograve;", 8, char(210)},
    {"&Oacute;", 8, char(211)},
    {"&Ocirc;", 7, char(212)},
    {"&Otilde;", 8, char(213)},
    {"&Ouml;", 6, char(214)},
    {"&times;", 7, char(215)},
    {"&Oslash;", 8, char(216)},
    {"&Ugrave;", 8, char(217)},
    {"&Uacute;", 8, char(218)},
    {"&Ucirc;", 7, char(219)},
    {"&Uuml;", 6, char(220)},
    {"&Yacute;", 8, char(221)},
    {"&THORN;", 7, char(222)},
    {"&szlig;", 7, char(223)},
    {"&agrave;", 8, char(224)},
    {"&aacute;", 8, char(225)},
    {"&acirc;", 7, char(226)},
    {"&atilde;", 8, char(227)},
    {"&auml;", 6, char(228)},
    {"&aring;", 7, char(229)},
    {"&aelig;", 7, char(230)},
    {"&ccedil;", 8, char(231)},
    {"&egrave;", 8, char(232)},
    {"&eacute;", 8, char(233)},
    {"&ecirc;", 7, char(234)},
    {"&euml;", 6, char(235)},
    {"&igrave;", 8, char(236)},
    {"&iacute;", 8, char(237)},
    {"&icirc;", 7, char(238)},
    {"&iuml;", 6, char(239)},
    {"&eth;", 5, char(240)},
    {"&ntilde;", 8, char(241)},
    {"&ograve;", 8, char(242)},
    {"&oacute;", 8, char(243)},
    {"&ocirc;", 7, char(244)},
    {"&otilde;", 8, char(245)},
    {"&ouml;", 6, char(246)},
    {"&divide;", 8, char(247)},
    {"&oslash;", 8, char(248)},
    {"&ugrave;", 8, char(249)},
    {"&uacute;", 8, char(250)},
    {"&ucirc;", 7, char(251)},
    {"&uuml;", 6, char(252)},
    {"&yacute;", 8, char(253)},
    {"&thorn;", 7, char(254)},
    {"&yuml;", 6, char(255)},
};

namespace {

// Windows-1252 bytes 0x80..0x9F and the characters they stand for.
struct CodePageByte {
    uint16_t unit;
    uint8_t byte;
};
const CodePageByte kWindows1252[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84},
    {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88},
    {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93},
    {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

}  // namespace

uint8_t narrowUnit(uint32_t unit) {
    if (unit < 256) return uint8_t(unit);
    for (const CodePageByte& entry : kWindows1252) {
        if (entry.unit == unit) return entry.byte;
    }
    return '?';
}

}  // namespace xmlscan

using namespace xmlscan;

bool decodeReference(const uint8_t* content, size_t* position, size_t end,
                     const StringPairList& entities, ReferenceText* result) {
    return decodeReferenceAt(Source8(content, end), position, end, entities,
                             result);
}

bool decodeReference16(const uint8_t* content, size_t* position, size_t end,
                       const StringPairList& entities, ReferenceText* result) {
    return decodeReferenceAt(Source16LE(content, end * 2), position, end,
                             entities, result);
}

namespace {

const char* skipWhitespace(const char* p) {
    while (*p != 0 && isWhitespace(uint8_t(*p))) ++p;
    return p;
}

}  // namespace

// The declaration is `<!ENTITY name value!>`: a name (double quotes group
// words), whitespace, and a value read up to the first whitespace outside
// quotes, with references outside quotes decoded a second time.
int32_t readEntityDeclaration(const char* text, StringPairList& entities) {
    const char* p = skipWhitespace(text);
    const char* nameStart = p;
    bool quoted = false;
    while (*p != 0 && (quoted || !isWhitespace(uint8_t(*p)))) {
        if (*p == '"') quoted = !quoted;
        ++p;
    }
    if (*p == 0) return xmlParserErrorCode(XmlErrorEntitySyntax);
    const char* nameEnd = p;
    if (nameEnd - nameStart >= 2 && nameStart[0] == '"' && nameEnd[-1] == '"') {
        ++nameStart;
        --nameEnd;
    }

    const char* valueStart = skipWhitespace(p);
    const char* valueEnd = valueStart + std::strlen(valueStart);
    while (valueEnd > valueStart && isWhitespace(uint8_t(valueEnd[-1]))) {
        --valueEnd;
    }
    quoted = false;
    if (valueEnd - valueStart >= 2 && valueStart[0] == '"' &&
        valueEnd[-1] == '"') {
        ++valueStart;
        --valueEnd;
        quoted = true;
    }

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(valueStart);
    const size_t end = size_t(valueEnd - valueStart);
    ByteBuffer value;
    bool ok = value.append("", 0);
    for (size_t i = 0; ok && i < end; ++i) {
        char c = valueStart[i];
        if (!quoted && isWhitespace(uint8_t(c))) break;
        if (c == '"') quoted = !quoted;
        if (c == '&' && !quoted) {
            ReferenceText reference;
            size_t at = i;
            if (decodeReference(bytes, &at, end, entities, &reference)) {
                ok = value.append(reference.text, reference.length);
                i = at;
                continue;
            }
        }
        ok = value.append(&c, 1);
    }
    if (!ok || !entities.append(nameStart, size_t(nameEnd - nameStart),
                                value.c_str(), value.length())) {
        return basicErrorCode(BasicOutOfMemory);
    }
    return 0;
}
