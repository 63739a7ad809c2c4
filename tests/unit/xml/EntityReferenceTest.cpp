// References and entity declarations, read directly (both widths).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/EntityReference.h"
#include "xml/StringPairList.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"

namespace {

// Widens text to two-byte units, low byte first, so "A" becomes 41 00 and "\xC4" becomes C4 00.
// The loop goes by the string's length, so a NUL inside a row is widened like any other character.
std::vector<uint8_t> units(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (unsigned char c : text) {
        bytes.push_back(c);
        bytes.push_back(0);
    }
    return bytes;
}

// Appended to the entity list in the order written, which matters for the row that declares "x"
// twice and expects the first value.
struct DeclaredEntity {
    const char* name;
    const char* value;
};

// One row serves both widths, so position, end and semicolon count characters, not bytes. The
// content is a std::string because two rows carry a NUL inside the text, where a plain char
// pointer would lose the rest.
struct ReferenceCase {
    const char* rule;
    std::string content;
    size_t position;  // of the '&'
    // Exclusive bound. For "&amp;" an end of 4 leaves the ';' at index 4 outside, so the reference
    // must fail although the byte is there in memory.
    size_t end;       // 0: the whole content
    std::vector<DeclaredEntity> entities;
    bool decoded;
    std::string text;
    // Where the position is left after a success: on the ';', not behind it. In "x&Auml;" the '&'
    // is at 1 and the ';' at 6. Rows that fail put 0 here, which is not compared.
    size_t semicolon;
};

// Digits after '#' are hexadecimal: "&#41;" gives 0x41, "A", and "&#65;" gives 0x65, "e". Eight
// digits are kept, so in "&#100000041;" the leading 1 drops out and 00000041 remains, again "A".
// "&#100;" is 256, which no longer fits one byte. With fewer than four characters left the numeric
// form does not start, so "&#;" can still match an entity declared as "#", while "&#;x" gives the
// empty text.
const ReferenceCase kReferenceCases[] = {
    {"built-in", "&amp;", 0, 0, {}, true, "&", 4},
    {"built-in needs its ; inside the content",
     "&amp;",
     0,
     4,
     {},
     false,
     "",
     0},
    {"Latin-1 by exact case", "x&Auml;", 1, 0, {}, true, "\xC4", 6},
    {"no case folding", "&AUML;", 0, 0, {}, false, "", 0},
    {"hexadecimal", "&#41;", 0, 0, {}, true, "A", 4},
    {"upper and lower hex digits", "&#Ff;&#fF;", 5, 0, {}, true, "\xFF", 9},
    {"no decimal form", "&#65;", 0, 0, {}, true, "e", 4},
    {"digits beyond the eighth push the first out",
     "&#100000041;",
     0,
     0,
     {},
     true,
     "A",
     11},
    {"256 and above is none", "&#100;", 0, 0, {}, false, "", 0},
    {"&#; is the empty text", "&#;x", 0, 0, {}, true, "", 2},
    {"numeric needs four characters", "&#;", 0, 0, {}, false, "", 0},
    {"numeric needs its ;", "&#41", 0, 0, {}, false, "", 0},
    {"numeric cut by the end", "&#41;", 0, 4, {}, false, "", 0},
    {"non-hex digit", "&#4x;", 0, 0, {}, false, "", 0},
    {"failed numeric tries nothing else",
     "&#4x;",
     0,
     0,
     {{"#4x", "no"}},
     false,
     "",
     0},
    {"declared", "a&nl;b", 1, 0, {{"nl", "\r"}}, true, "\r", 4},
    {"declared name with a space", "&x y;", 0, 0, {{"x y", "v"}}, true, "v", 4},
    {"declared needs its ;", "&nl", 0, 0, {{"nl", "\r"}}, false, "", 0},
    {"declared needs the whole name",
     "&nlx;",
     0,
     0,
     {{"nl", "\r"}},
     false,
     "",
     0},
    {"built-in wins over declared",
     "&amp;",
     0,
     0,
     {{"amp", "zz"}},
     true,
     "&",
     4},
    {"first declaration wins",
     "&x;",
     0,
     0,
     {{"x", "1"}, {"x", "2"}},
     true,
     "1",
     2},
    // Built-in names followed by more text, and by less, so that the names
    // are read both several bytes at a time and one by one.
    {"built-in name in longer text",
     "&uuml;ck und mehr",
     0,
     0,
     {},
     true,
     "\xFC",
     5},
    {"six-letter built-in name in longer text",
     "&frac14; und mehr",
     0,
     0,
     {},
     true,
     "\xBC",
     7},
    {"seven letters are no built-in name",
     "&frac14x; und mehr",
     0,
     0,
     {},
     false,
     "",
     0},
    {"a NUL cuts a built-in name",
     std::string("&lt\0; und mehr", 15),
     0,
     0,
     {},
     false,
     "",
     0},
    {"a NUL cuts a short built-in name",
     std::string("&lt\0;", 5),
     0,
     0,
     {},
     false,
     "",
     0},
    {"an 8-bit byte is no part of a built-in name",
     "&l\xE4; und mehr",
     0,
     0,
     {},
     false,
     "",
     0},
    {"built-in name cut by the end",
     "&uuml;ck und mehr",
     0,
     5,
     {},
     false,
     "",
     0},
    {"declared short form of # when numeric cannot start",
     "&#;",
     0,
     0,
     {{"#", "h"}},
     true,
     "h",
     2},
};

// The parameter picks the decoder: true for two-byte units, false for single bytes.
class DecodesReference : public testing::TestWithParam<bool> {};

TEST_P(DecodesReference, AsTheRulesSay) {
    const bool wide = GetParam();
    for (const ReferenceCase& c : kReferenceCases) {
        // A fresh list per row, so that a name declared for one row cannot satisfy a later row
        // that expects a failure.
        StringPairList entities;
        for (const DeclaredEntity& e : c.entities) {
            ASSERT_TRUE(entities.append(e.name, e.value));
        }
        size_t end = c.end != 0 ? c.end : c.content.size();
        // A copy, because the decoder moves the position while the row must keep its start for the
        // check after a failure.
        size_t position = c.position;
        ReferenceText result;
        bool decoded;
        if (wide) {
            std::vector<uint8_t> content = units(c.content);
            // The end is passed in units. The size of the widened vector would be twice too large.
            decoded = decodeReference16(content.data(), &position, end,
                                        entities, &result);
        } else {
            decoded = decodeReference(
                reinterpret_cast<const uint8_t*>(c.content.data()), &position,
                end, entities, &result);
        }
        // Not fatal, so one broken rule is reported by its name and the remaining rows still run.
        EXPECT_EQ(decoded, c.decoded) << c.rule;
        // Follows the actual outcome, not the expected one, so the result is read only after the
        // decoder has reported success.
        if (decoded) {
            EXPECT_EQ(std::string(result.text, result.length), c.text)
                << c.rule;
            EXPECT_EQ(position, c.semicolon) << c.rule;
        } else {
            // A failed decode must leave the position on the '&', so that a caller can go on and
            // treat it as plain text.
            EXPECT_EQ(position, c.position) << c.rule;
        }
    }
}

// Bool() yields false and true, and the lambda turns them into the test name endings Narrow and
// Wide.
INSTANTIATE_TEST_SUITE_P(Widths, DecodesReference, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Wide" : "Narrow");
                         });

TEST(DecodeReference16, UnitsAboveByteRangeMatchNothing) {
    // U+0126 and U+0141 carry the bytes of "&" and "A" in their low half.
    const uint8_t content[] = {'&', 0, '#', 0, 0x41, 0x01, ';', 0};
    StringPairList entities;
    // If the high byte of 0x0141 were dropped, the text would read "&#A;", which is both a valid
    // hexadecimal form and this declared name. Either way of matching would then turn the expected
    // false into true.
    entities.append("#A", "x");
    size_t position = 0;
    ReferenceText result;
    // The end of 4 counts units; the array holds eight bytes.
    EXPECT_FALSE(decodeReference16(content, &position, 4, entities, &result));
}

TEST(DecodeReference, LatinNamesGiveTheirBytes) {
    // HTML 4's Latin-1 names in the order of their characters, 160 to 255:
    // every one, since each name is found through a hashed index where one
    // wrong probe loses just that name.
    const char* names[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar",
        "sect",   "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",
        "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
        "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",
        "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
        "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute",
        "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",
        "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
        "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
        "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
        "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
        "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute",
        "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
        "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // The expected byte comes from a name's place in the list, so a missing or doubled name would
    // shift those after it. The count catches that at compile time.
    static_assert(sizeof names / sizeof names[0] == 96, "160 to 255");
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        std::string reference = std::string("&") + names[i] + ";";
        size_t position = 0;
        ReferenceText result;
        // Left empty, so that a match can only come from the built-in names.
        StringPairList none;
        ASSERT_TRUE(
            decodeReference(reinterpret_cast<const uint8_t*>(reference.data()),
                            &position, reference.size(), none, &result))
            << names[i];
        // "Auml" stands at index 36 and must give 196, which is 0xC4. Without the cast a signed
        // char would hold -60 and the comparison would fail for a correct result.
        EXPECT_EQ(uint8_t(result.text[0]), 160 + i) << names[i];
        EXPECT_EQ(position, reference.size() - 1) << names[i];
    }
}

// Name and value are compared for valid rows only; the others leave them null.
struct DeclarationCase {
    const char* rule;
    const char* text;  // from the space after the keyword up to the '!'
    bool valid;
    const char* name;
    const char* value;
};

// Whitespace after the name decides whether there is a value: " x " declares x as empty, while "
// x" is an error. Quotes come off when the closing one ends the text, as in the first row, but
// stay when more text follows, as with "a b" before c. Text behind the value is ignored: " x a b"
// gives "a". References are decoded in unquoted values and left as written in quoted ones.
const DeclarationCase kDeclarationCases[] = {
    {"quoted value", " nl \"\r\"", true, "nl", "\r"},
    {"name without value", " x", false, nullptr, nullptr},
    {"nothing at all", " ", false, nullptr, nullptr},
    {"empty value", " x ", true, "x", ""},
    {"value ends at whitespace", " x a b", true, "x", "a"},
    {"quoted name", " \"x y\" v", true, "x y", "v"},
    {"name of two quotes is empty", " \"\" v", true, "", "v"},
    {"open quote swallows the rest of the name", " \"x v", false, nullptr,
     nullptr},
    {"quotes stay when the value does not end in one", " x \"a b\" c", true,
     "x", "\"a b\""},
    {"quotes inside a value group words", " x a\"b c\"d e", true, "x",
     "a\"b c\"d"},
    {"all kinds of whitespace", "\t\r\n x \t 1 \r\n", true, "x", "1"},
    {"unquoted references decoded", " x &amp;", true, "x", "&"},
    {"quoted references kept", " x \"&amp;\"", true, "x", "&amp;"},
    {"an & that starts nothing stays", " x &zz;", true, "x", "&zz;"},
    {"earlier entities are known", " x [&y;]", true, "x", "[Y]"},
};

TEST(ReadEntityDeclaration, AsTheRulesSay) {
    // Must live through the whole loop: it keeps the parser module registered, from which the
    // expected error code comes.
    XmlDocument keepsTheParserMessagesRegistered;
    for (const DeclarationCase& c : kDeclarationCases) {
        StringPairList entities;
        // Gives each row an earlier entity, so "[&y;]" can become "[Y]", and sets the starting
        // count to 1.
        entities.append("y", "Y");
        int32_t code = readEntityDeclaration(c.text, entities);
        if (!c.valid) {
            EXPECT_EQ(code, xmlParserErrorCode(XmlErrorEntitySyntax)) << c.rule;
            // Two zeros would pass the comparison above, so this rules out an error code that
            // looks like success.
            EXPECT_NE(code, 0) << c.rule;
            // A rejected declaration must add nothing; the count stays at the one entity put in
            // before.
            EXPECT_EQ(entities.count(), 1) << c.rule;
            continue;
        }
        ASSERT_EQ(code, 0) << c.rule;
        // Fatal, because the checks below dereference the pair at index 1, the one appended after
        // "y".
        ASSERT_EQ(entities.count(), 2) << c.rule;
        EXPECT_STREQ(entities.pairAt(1)->first.c_str(), c.name) << c.rule;
        EXPECT_STREQ(entities.pairAt(1)->second.c_str(), c.value) << c.rule;
    }
}

}  // namespace
