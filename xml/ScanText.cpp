/*
 * Holds the constant tables and lookups behind the scanner's inner loops: which characters end a
 * run, which byte a built-in entity name yields, and how a wide character becomes one stored byte.
 * An entity lookup goes from a name packed into a 64-bit key to a hashed slot, from there to an
 * entry number, and ends at the entry whose own key confirms the match. Nothing here is written at
 * run time, so calls share no mutable state and need no setup.
 */
#include "xml/ScanText.h"

namespace xmlscan {

namespace {

// A character may end runs in several states, so its bits add up: '&' gives 1 + 8 = 9, '"' gives 2
// + 4 = 6, and LF, which is in all five classes, gives 31. The byte sets in skipOrdinaryBytes must
// cover these: a character added only here would be skipped by the sixteen-byte path.
constexpr uint8_t classOf(int c) {
    uint8_t bits = 0;
    if (c == '<' || c == '&' || c == '\n') bits |= kStopsText;
    if (c == '"' || c == '=' || c == '>' || c == '/' || c == ' ' || c == '\t' ||
        c == '\r' || c == '\n') {
        bits |= kStopsTag;
    }
    if (c == '"' || c == '=' || c == '\n') bits |= kStopsQuoted;
    if (c == '&' || c == ']' || c == '\n') bits |= kStopsCdata;
    if (c == '-' || c == '\n') bits |= kStopsComment;
    return bits;
}

// The name array fits six characters and the literal's NUL. The value has no terminator after it,
// so whoever gets a pointer to it must take exactly one byte.
struct BuiltinEntity {
    char name[7];  // without the '&' and the ';'
    uint8_t length;
    char value;
};

// The five entities of XML, then the Latin-1 set of HTML 4 in the order of
// their characters (160 to 255). Searched in this order.
constexpr BuiltinEntity kBuiltinEntities[kBuiltinEntityCount] = {
    {"amp", 3, '&'},          {"lt", 2, '<'},
    {"gt", 2, '>'},           {"apos", 4, '\''},
    {"quot", 4, '"'},         {"nbsp", 4, char(160)},
    {"iexcl", 5, char(161)},  {"cent", 4, char(162)},
    {"pound", 5, char(163)},  {"curren", 6, char(164)},
    {"yen", 3, char(165)},    {"brvbar", 6, char(166)},
    {"sect", 4, char(167)},   {"uml", 3, char(168)},
    {"copy", 4, char(169)},   {"ordf", 4, char(170)},
    {"laquo", 5, char(171)},  {"not", 3, char(172)},
    {"shy", 3, char(173)},    {"reg", 3, char(174)},
    {"macr", 4, char(175)},   {"deg", 3, char(176)},
    {"plusmn", 6, char(177)}, {"sup2", 4, char(178)},
    {"sup3", 4, char(179)},   {"acute", 5, char(180)},
    {"micro", 5, char(181)},  {"para", 4, char(182)},
    {"middot", 6, char(183)}, {"cedil", 5, char(184)},
    {"sup1", 4, char(185)},   {"ordm", 4, char(186)},
    {"raquo", 5, char(187)},  {"frac14", 6, char(188)},
    {"frac12", 6, char(189)}, {"frac34", 6, char(190)},
    {"iquest", 6, char(191)}, {"Agrave", 6, char(192)},
    {"Aacute", 6, char(193)}, {"Acirc", 5, char(194)},
    {"Atilde", 6, char(195)}, {"Auml", 4, char(196)},
    {"Aring", 5, char(197)},  {"AElig", 5, char(198)},
    {"Ccedil", 6, char(199)}, {"Egrave", 6, char(200)},
    {"Eacute", 6, char(201)}, {"Ecirc", 5, char(202)},
    {"Euml", 4, char(203)},   {"Igrave", 6, char(204)},
    {"Iacute", 6, char(205)}, {"Icirc", 5, char(206)},
    {"Iuml", 4, char(207)},   {"ETH", 3, char(208)},
    {"Ntilde", 6, char(209)}, {"Ograve", 6, char(210)},
    {"Oacute", 6, char(211)}, {"Ocirc", 5, char(212)},
    {"Otilde", 6, char(213)}, {"Ouml", 4, char(214)},
    {"times", 5, char(215)},  {"Oslash", 6, char(216)},
    {"Ugrave", 6, char(217)}, {"Uacute", 6, char(218)},
    {"Ucirc", 5, char(219)},  {"Uuml", 4, char(220)},
    {"Yacute", 6, char(221)}, {"THORN", 5, char(222)},
    {"szlig", 5, char(223)},  {"agrave", 6, char(224)},
    {"aacute", 6, char(225)}, {"acirc", 5, char(226)},
    {"atilde", 6, char(227)}, {"auml", 4, char(228)},
    {"aring", 5, char(229)},  {"aelig", 5, char(230)},
    {"ccedil", 6, char(231)}, {"egrave", 6, char(232)},
    {"eacute", 6, char(233)}, {"ecirc", 5, char(234)},
    {"euml", 4, char(235)},   {"igrave", 6, char(236)},
    {"iacute", 6, char(237)}, {"icirc", 5, char(238)},
    {"iuml", 4, char(239)},   {"eth", 3, char(240)},
    {"ntilde", 6, char(241)}, {"ograve", 6, char(242)},
    {"oacute", 6, char(243)}, {"ocirc", 5, char(244)},
    {"otilde", 6, char(245)}, {"ouml", 4, char(246)},
    {"divide", 6, char(247)}, {"oslash", 6, char(248)},
    {"ugrave", 6, char(249)}, {"uacute", 6, char(250)},
    {"ucirc", 5, char(251)},  {"uuml", 4, char(252)},
    {"yacute", 6, char(253)}, {"thorn", 5, char(254)},
    {"yuml", 4, char(255)},
};

// Packs the first character into the lowest byte, the layout decodeReferenceAt builds: "lt" gives
// 0x746C. The cast to uint8_t keeps a negative char from spreading ones into the higher bytes.
// Lengths above 8 would shift by 64 bits or more, which is undefined.
constexpr uint64_t keyOf(const char* name, size_t length) {
    uint64_t key = 0;
    for (size_t k = 0; k < length; ++k) {
        key |= uint64_t(uint8_t(name[k])) << (8 * k);
    }
    return key;
}

constexpr int kSlotBits = 8;
constexpr int kSlots = 1 << kSlotBits;

// The product wraps modulo 2^64 and its top 8 bits are the slot, 0 to 255. The top bits depend on
// the whole key, while the low ones would reflect the first characters alone.
constexpr int slotOf(uint64_t key) {
    return int((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

// An open-addressing table of entry numbers by name hash (kFreeSlot marks
// a free slot), built at compile time; a slot's name is compared through its
// entry, so the table holds one byte a slot rather than each name's key.
// Names are unique, so the search order of the table cannot change which
// entry a name finds.
constexpr uint8_t kFreeSlot = 0xFF;
// At least one slot therefore stays free, which is what ends the probing for an unknown name.
static_assert(kBuiltinEntityCount < kFreeSlot && kBuiltinEntityCount < kSlots,
              "every entity has a slot and a number that is not kFreeSlot");

struct BuiltinIndex {
    uint8_t entries[kSlots];
    constexpr BuiltinIndex() : entries() {
        // Zero is the number of the first entry, so the zeroed slots must be marked free before
        // any is filled.
        for (int slot = 0; slot < kSlots; ++slot) entries[slot] = kFreeSlot;
        for (int e = 0; e < kBuiltinEntityCount; ++e) {
            const BuiltinEntity& entity = kBuiltinEntities[e];
            // On a collision the entry takes the next free slot, wrapping from 255 to 0.
            // findBuiltinEntity has to probe in the same order, or it would miss displaced
            // entries.
            int slot = slotOf(keyOf(entity.name, entity.length));
            while (entries[slot] != kFreeSlot) slot = (slot + 1) & (kSlots - 1);
            entries[slot] = uint8_t(e);
        }
    }
};

constexpr BuiltinIndex kBuiltinIndex;

// Windows-1252 bytes 0x80..0x9F and the characters they stand for.
struct CodePageByte {
    uint16_t unit;
    uint8_t byte;
};
// Ordered by byte, not by unit, so a binary search on the unit would fail. Bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D have no entry.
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

// Filled at compile time from classOf.
const uint8_t kCharClass[256] = {
#define ROW(n)                                                  \
    classOf(n), classOf(n + 1), classOf(n + 2), classOf(n + 3), \
        classOf(n + 4), classOf(n + 5), classOf(n + 6), classOf(n + 7)
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),
    ROW(56),  ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104),
    ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160),
    ROW(168), ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216),
    ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

const char* findBuiltinEntity(uint64_t nameKey) {
    for (int slot = slotOf(nameKey); kBuiltinIndex.entries[slot] != kFreeSlot;
         slot = (slot + 1) & (kSlots - 1)) {
        const BuiltinEntity& entity =
            kBuiltinEntities[kBuiltinIndex.entries[slot]];
        // Different names can share a slot, so only equality of the full key counts as a match.
        if (keyOf(entity.name, entity.length) == nameKey) return &entity.value;
    }
    return nullptr;
}

// 0xE9 stays 0xE9, 0x20AC becomes 0x80, and a surrogate half, being in no table, becomes '?'.
// Units 0x80 to 0x9F pass through unchanged, so the result can't be mapped back to one character.
uint8_t narrowUnit(uint32_t unit) {
    if (unit < 256) return uint8_t(unit);
    for (const CodePageByte& entry : kWindows1252) {
        if (entry.unit == unit) return entry.byte;
    }
    return '?';
}

}  // namespace xmlscan
