// The scanner's rules, each shown by input and the tree, error or line it
// must give, in every character width (8-bit, and 16-bit in both byte
// orders through the byte-order mark).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "core/ByteStream.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"

namespace {

// Taking the vector by value gives the stream a writable buffer that lives until the load is done.
// An empty vector may have a null data pointer, so empty input is attached as a real address with
// size 0: a stream that has content of no length, which loads successfully, unlike one that was
// never attached.
int32_t loadBytes(XmlDocument& document, std::vector<uint8_t> bytes,
                  int32_t* line) {
    static uint8_t none = 0;
    ByteStream stream;
    stream.attachMemory(bytes.empty() ? &none : bytes.data(),
                        uint32_t(bytes.size()), nullptr);
    return document.load(stream, line);
}

// One row of the grammar table. The rule serves as the failure message, and the input is written
// once as 8-bit text and encoded for the width under test.
struct TreeCase {
    const char* rule;
    // A std::string rather than a plain pointer because one row contains NUL characters; that row
    // passes its length of 14, as the text would otherwise end at the first NUL.
    std::string input;
    // In the notation of dumpTree: "#" is the root, "@" starts an attribute, "~" is a null value,
    // and quoted text is left out when it is null, so (a '') and (a) differ.
    const char* tree;
};

// Numeric references are hexadecimal: "&#41;" is 0x41, an "A", and "&#65;" is 0x65, an "e".
// "&#100000041;" also gives "A", as its leading 1 lies beyond 32 bits. "&#100;" is 256, too large
// for a byte, so only the "&" is dropped and "#100;" stays as text. An unquoted entity value is
// decoded twice, "&amp;amp;" to "&amp;" to "&", and a quoted one just once. A new row should
// differ from its neighbours in one rule only, so that a failure points at it.
const TreeCase kTreeCases[] = {
    {"empty content adds nothing", "", "(#)"},
    {"text and children", "<a x=\"1\">t<b/>u</a>", "(# (a @x=\"1\" 'tu' (b)))"},
    {"close tag gives empty text, empty-element tag null text",
     "<r><a></a><b/></r>", "(# (r '' (a '') (b)))"},
    {"attribute without = runs on into the next", "<a b c=\"1\" d e/>",
     "(# (a @b c=\"1\" @d e=~))"},
    {"whitespace around =", "<a x = \"1\" y= z/>", "(# (a @x=\"1\" @y=\"z\"))"},
    {"empty and missing values", "<a x=\"\" y= z=/>",
     "(# (a @x=\"\" @y=\"z=\"))"},
    {"attribute without value", "<a b/>", "(# (a @b=~))"},
    {"single quotes do not quote", "<a x='1 2'/>", "(# (a @x=\"'1\" @2'=~))"},
    {"quotes protect >, /> and whitespace", "<a x=\"1 > 2\" y=\"/>\"/>",
     "(# (a @x=\"1 > 2\" @y=\"/>\"))"},
    {"= inside a value", "<a x=\"p=q\"/>", "(# (a @x=\"p=q\"))"},
    {"only one pair of quotes is dropped", "<a x=\"\"1\"\"/>",
     "(# (a @x=\"\"1\"\"))"},
    {"values are literal", "<a x=\"&amp;&#41;\"/>",
     "(# (a @x=\"&amp;&#41;\"))"},
    {"tab, CR and LF separate attributes", "<a\tx=1\r\ny=2\n/>",
     "(# (a @x=\"1\" @y=\"2\"))"},
    {"whitespace between < and the name", "< a></ a>", "(# (a ''))"},
    {"close tag matches without regard to case", "<Item Name=\"k\"></ITEM>",
     "(# (Item @Name=\"k\" ''))"},
    {"empty name", "<></>", "(# ( ''))"},
    {"quoted name", "<\"a b\">x</\"a b\">", "(# (a b 'x'))"},
    {"cdata keyword in any case, references decoded",
     "<a><![cdata[x&amp;y]]></a>", "(# (a 'x&y'))"},
    {"cdata keeps markup", "<a><![CDATA[<b>bold</b>]]></a>",
     "(# (a '<b>bold</b>'))"},
    {"empty cdata", "<a>x<![CDATA[]]>y</a>", "(# (a 'xy'))"},
    {"a lone & is dropped", "<a>Pitch & Tempo</a>", "(# (a 'Pitch  Tempo'))"},
    {"comments are skipped whole", "<a>x<!-- a & b < c -->y</a>",
     "(# (a 'xy'))"},
    {"comment end needs its own dashes", "<a>x<!---->y<!--->-->z</a>",
     "(# (a 'xyz'))"},
    {"text outside the top-level elements", "zz<a/>zz", "(# (a))"},
    {"text between top-level elements goes to the root", "<a/>mid<b/>end",
     "(# 'mid' (a) (b))"},
    {"nothing before the first < is text, references included", "&amp;x<a/>",
     "(# (a))"},
    {"text pieces around children", "<a> 1 <b>2</b> 3 </a>",
     "(# (a ' 1  3 ' (b '2')))"},
    {"CRLF kept in text", "<a>x\r\ny</a>", "(# (a 'x\\r\\ny'))"},
    {"built-in entities", "<a>&lt;&gt;&apos;&quot;&amp;</a>",
     "(# (a '<>'\"&'))"},
    {"Latin-1 entities are case-sensitive", "<a>&Auml;&auml;&AUML;</a>",
     "(# (a '\\xC4\\xE4AUML;'))"},
    {"nbsp and yuml end the table", "<a>&nbsp;&yuml;</a>",
     "(# (a '\\xA0\\xFF'))"},
    {"hexadecimal numeric references", "<a>&#41;&#100000041;&#65;</a>",
     "(# (a 'AAe'))"},
    {"&#0; and &#; give nothing", "<a>x&#0;&#;y</a>", "(# (a 'xy'))"},
    {"numeric reference of 256 is none", "<a>&#100;</a>", "(# (a '#100;'))"},
    {"numeric reference with a non-hex digit is none", "<a>&#4g;</a>",
     "(# (a '#4g;'))"},
    {"declared entity", "<!ENTITY nl \"&#0d;\"!><a>a&nl;b</a>",
     "(# (a 'a\\rb'))"},
    {"entity keyword in any case", "<!entity x \"1\"!><a>&x;</a>",
     "(# (a '1'))"},
    {"entity with empty value", "<!ENTITY x !><a>[&x;]</a>", "(# (a '[]'))"},
    {"value ends at whitespace", "<!ENTITY x a b!><a>&x;</a>", "(# (a 'a'))"},
    {"quoted name", "<!ENTITY \"x y\" v!><a>&x y;</a>", "(# (a 'v'))"},
    {"quotes stay unless they close the value",
     "<!ENTITY x \"a b\" c!><a>&x;</a>", "(# (a '\"a b\"'))"},
    {"built-in names win", "<!ENTITY amp zz!><a>&amp;</a>", "(# (a '&'))"},
    {"first declaration wins", "<!ENTITY x 1!><!ENTITY x 2!><a>&x;</a>",
     "(# (a '1'))"},
    {"declared entity inside an element", "<a><!ENTITY x y!>&x;</a>",
     "(# (a 'y'))"},
    {"unquoted value is decoded a second time",
     "<!ENTITY y &amp;amp;!><a>&y;</a>", "(# (a '&'))"},
    {"quoted value is not decoded again",
     "<!ENTITY y \"&amp;amp;\"!><a>&y;</a>", "(# (a '&amp;'))"},
    {"entities refer to earlier ones",
     "<!ENTITY a 1!><!ENTITY b &a;2!><r>&b;</r>", "(# (r '12'))"},
    {"undeclared name is no reference", "<a>&nl;</a>", "(# (a 'nl;'))"},
    {"question tags are skipped", "<?xml version=\"1.0\"?><a><?p x?>t</a>",
     "(# (a 't'))"},
    {"whitespace before a close tag's >", "<r><a>t</a \r\n>u</r>",
     "(# (r 'u' (a 't')))"},
    {"NUL ends a name and a piece of text",
     std::string("<a\0b>x\0y</a\0c>", 14), "(# (a 'x'))"},
};

// The parameter is the width, not the row: one test runs the whole table in one width, and the
// rule in the message tells which row failed.
class ParsesTree : public testing::TestWithParam<Width> {};

TEST_P(ParsesTree, AsTheRulesSay) {
    for (const TreeCase& c : kTreeCases) {
        // A fresh document per row is needed because loads append to what is already there, and
        // entities or elements of one row must not show up in the next.
        XmlDocument document;
        // No parse reports a negative line, so finding -7 afterwards proves that a successful load
        // did not write to it.
        int32_t line = -7;
        int32_t code = loadBytes(document, encode(c.input, GetParam()), &line);
        EXPECT_EQ(code, 0) << c.rule;
        EXPECT_EQ(line, -7) << c.rule << ": success leaves the line";
        EXPECT_EQ(dumpTree(document), c.tree) << c.rule;
    }
}

// Like a tree row, but with the error and the line that the load must report in place of a tree.
struct ErrorCase {
    const char* rule;
    std::string input;
    XmlParserError error;
    // Lines count from 1. A 0 is a stored result, not a leftover, as the variable starts at -7.
    int32_t line;
};

// A mismatch, a tag left open and content that ends in a tag report the line where the innermost
// open element began, or 0 if there is none. "<a" gives 0 because the name is not finished and the
// element not yet entered, while an unclosed quote in "<a x=" gives 1. After "</a" the element has
// already been left, so the result is 0 again. An unknown "<!" tag reports its own line instead: 2
// for the one that follows "<a>" and a line feed.
const ErrorCase kErrorCases[] = {
    {"attribute without a name", "<a = \"1\">", XmlErrorAttributeWithoutName,
     1},
    {"attribute name of quotes only", "<a\n\"\"=1>",
     XmlErrorAttributeWithoutName, 2},
    {"close tag names another element", "<a><b></a>", XmlErrorCloseTagMismatch,
     1},
    {"mismatch reports the open tag's line", "<a>\n<b>\n\n</a>",
     XmlErrorCloseTagMismatch, 2},
    {"close tag at the top", "</a>", XmlErrorCloseTagMismatch, 0},
    {"empty close name against a named element", "<a></>",
     XmlErrorCloseTagMismatch, 1},
    {"element still open", "<a>", XmlErrorTagsStillOpen, 1},
    {"innermost open element", "<a>\n<b>\n</b>\n<c>x", XmlErrorTagsStillOpen,
     4},
    {"content ends inside a tag name", "<a", XmlErrorEndsInTag, 0},
    {"content ends inside a child's tag", "<a>\n<b x=\"1", XmlErrorEndsInTag,
     2},
    {"< as the last character", "<a/><", XmlErrorEndsInTag, 0},
    {"unclosed quote", "<a x=\"/>", XmlErrorEndsInTag, 1},
    {"unclosed comment", "<a><!-- x", XmlErrorEndsInTag, 1},
    {"unclosed cdata", "<a><![CDATA[x]]", XmlErrorEndsInTag, 1},
    {"unclosed entity declaration", "<!ENTITY x 1", XmlErrorEndsInTag, 0},
    {"unclosed question tag", "<a/><?xml", XmlErrorEndsInTag, 0},
    {"unclosed close tag (the element is already left)", "<a>\n</a  ",
     XmlErrorEndsInTag, 0},
    {"doctype is unknown", "<!DOCTYPE a><a/>", XmlErrorSpecialTagUnrecognised,
     1},
    {"<! at the end", "<a>\n<!", XmlErrorSpecialTagUnrecognised, 2},
    {"entity keyword needs a space, not a tab", "<!ENTITY\tx 1!>",
     XmlErrorSpecialTagUnrecognised, 1},
    {"short cdata keyword", "<a><![CDAT[x]]></a>",
     XmlErrorSpecialTagUnrecognised, 1},
    {"entity declaration must end in !>", "<a><!ENTITY x \"y\">&x;</a>",
     XmlErrorTagTypeMismatch, 1},
    {"entity declaration without a value", "\n<!ENTITY x!>",
     XmlErrorEntitySyntax, 2},
    {"entity declaration without anything", "<!ENTITY !>", XmlErrorEntitySyntax,
     1},
    {"something after a close tag's name", "<a>\n</a\nx>",
     XmlErrorCloseTagParameters, 2},
};

class RejectsInput : public testing::TestWithParam<Width> {};

TEST_P(RejectsInput, WithTheCodeAndLineOfTheRule) {
    for (const ErrorCase& c : kErrorCases) {
        XmlDocument document;
        int32_t line = -7;
        int32_t code = loadBytes(document, encode(c.input, GetParam()), &line);
        // The table holds the parser's own error number; load returns it in the combined form that
        // xmlParserErrorCode builds.
        EXPECT_EQ(code, xmlParserErrorCode(c.error)) << c.rule;
        EXPECT_EQ(line, c.line) << c.rule;
        // A failed load empties the document, including elements that were complete before the
        // error, such as the first one in "<a/><".
        EXPECT_EQ(document.childCount(), 0) << c.rule;
        EXPECT_EQ(document.attributeCount(), 0) << c.rule;
    }
}

// Which line a rule stores, found by the path of child positions.
struct LineCase {
    const char* rule;
    std::string input;
    // Starts at the document and takes one child position per step: {0, 0, 0} leads through r and
    // a to b.
    std::vector<int> path;
    int which;  // XmlLine, or -1 for the first attribute's line
    int32_t line;
};

const LineCase kLineCases[] = {
    {"open tag", "\n\n<a/>", {0}, XmlOpenLine, 3},
    {"empty-element tag closes at its /", "<a\n\n/>", {0}, XmlCloseLine, 3},
    {"close tag closes at its <", "<a>\n</a\n>", {0}, XmlCloseLine, 2},
    {"attribute ended by a line feed is on the next line",
     "<a x=\"1\"\n/>",
     {0},
     -1,
     2},
    {"attribute ended by >", "<a\nx=\"1\">\n</a>", {0}, -1, 2},
    {"first non-whitespace character of the text",
     "<a>\n  \r\n  x\n</a>",
     {0},
     XmlFirstTextLine,
     3},
    {"whitespace-only text sets no line",
     "<a>\n \n</a>",
     {0},
     XmlFirstTextLine,
     0},
    {"cdata sets no text line",
     "<a>\n<![CDATA[\nx]]></a>",
     {0},
     XmlFirstTextLine,
     0},
    {"a reference sets the line the text began on",
     "<a>\n\n&amp;</a>",
     {0},
     XmlFirstTextLine,
     1},
    {"child lines", "<r>\n<a>\n<b/>\n</a>\n</r>", {0, 0, 0}, XmlOpenLine, 3},
    {"lines after a comment", "<!--\n\n-->\n<a/>", {0}, XmlOpenLine, 4},
    {"unknown lineOf", "<a/>", {0}, 3, 0},
};

class StoresLines : public testing::TestWithParam<Width> {};

TEST_P(StoresLines, AsTheRulesSay) {
    for (const LineCase& c : kLineCases) {
        XmlDocument document;
        // Stops the test at the first row that does not load, since there would be no tree to
        // walk. The line argument may be null when the caller has no use for it.
        ASSERT_EQ(loadBytes(document, encode(c.input, GetParam()), nullptr), 0)
            << c.rule;
        // The document is itself the root element, so the walk needs no special first step.
        const XmlElement* element = &document;
        for (int index : c.path) {
            element = element->childAt(index);
            // childAt answers null for a position that does not exist; without this check a wrong
            // path would crash the next step instead of naming the rule.
            ASSERT_NE(element, nullptr) << c.rule;
        }
        // A negative selector reads the line kept in the attribute, for which lineOf has no
        // number; other values go to lineOf, which answers 0 for one it does not know, such as 3.
        int32_t line = c.which < 0 ? element->attributeAt(0)->line
                                   : element->lineOf(c.which);
        EXPECT_EQ(line, c.line) << c.rule;
    }
}

// The kind tells the root from parsed elements, whatever their depth. The parent links are checked
// on the same tree, from the inner element up to the document, which is the parent of the
// top-level element.
TEST_P(StoresLines, KindIsOneForElementsAndZeroForTheRoot) {
    XmlDocument document;
    ASSERT_EQ(loadBytes(document, encode("<a><b/></a>", GetParam()), nullptr),
              0);
    EXPECT_EQ(document.kind(), 0);
    EXPECT_EQ(document.childAt(0)->kind(), 1);
    EXPECT_EQ(document.childAt(0)->childAt(0)->kind(), 1);
    EXPECT_EQ(document.childAt(0)->parent(), &document);
    EXPECT_EQ(document.childAt(0)->childAt(0)->parent(), document.childAt(0));
}

// GoogleTest runs a TEST_P only through an instantiation of its fixture, so a new parameterised
// fixture needs a line of its own here. The widths come from one shared list, which keeps the
// three tables tested in the same encodings.
INSTANTIATE_TEST_SUITE_P(Widths, ParsesTree, testing::ValuesIn(allWidths()),
                         widthTestName);
INSTANTIATE_TEST_SUITE_P(Widths, RejectsInput, testing::ValuesIn(allWidths()),
                         widthTestName);
// Covers both tests of this fixture, the table of lines and the check of kinds and parents.
INSTANTIATE_TEST_SUITE_P(Widths, StoresLines, testing::ValuesIn(allWidths()),
                         widthTestName);

}  // namespace
