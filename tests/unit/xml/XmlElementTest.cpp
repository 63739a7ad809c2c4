// Queries of the element model, writing back as markup, and copies.

#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "core/ByteStream.h"
#include "xml/AttributeValue.h"
#include "xml/XmlDocument.h"

namespace {

// A failed ASSERT_EQ returns from this helper only, so the calling test carries on with whatever
// the document then holds.
void load(XmlDocument& document, const std::string& text) {
    ByteStream stream;
    stream.attachMemory(
        reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())),
        uint32_t(text.size()), nullptr);
    ASSERT_EQ(document.load(stream, nullptr), 0) << text;
}

// Parses the same catalogue afresh for each test. Its seven children are one language, five items
// and one Defaults. The items differ on purpose: two share a name, one is spelled ITEM and has no
// name attribute, one has other letter case and no text, and one has a name without a value.
// Changing the markup shifts the counts and indexes expected below.
class CatalogueQueries : public testing::Test {
protected:
    void SetUp() override {
        load(document,
             "<translation>\r\n"
             "  <language>english</language>\r\n"
             "  <item name=\"installer/main/next\">Next &gt;</item>\r\n"
             "  <ITEM>no name</ITEM>\r\n"
             "  <item name=\"Installer/Main/Back\"/>\r\n"
             "  <item name=\"installer/main/next\">second</item>\r\n"
             "  <item name>null value</item>\r\n"
             "  <Defaults language=\"\" wma=\"yes\" dir/>\r\n"
             "</translation>\r\n");
        translation = document.findChild("Translation", 0);
        // GoogleTest skips the test body after a fatal failure in SetUp, so the tests may use the
        // pointer unchecked.
        ASSERT_NE(translation, nullptr);
    }

    XmlDocument document;
    // Points into the document's tree, so it is valid only as long as that tree is.
    const XmlElement* translation = nullptr;
};

TEST_F(CatalogueQueries, FindChildCountsOnlyMatchingNames) {
    EXPECT_EQ(document.findChild("TRANSLATION", 1), nullptr);
    EXPECT_EQ(document.findChild("translation", -1), nullptr);
    EXPECT_EQ(translation->childCount(), 7);
    EXPECT_EQ(translation->countChildren("item"), 5);
    // The index counts matches from zero, not children: match 1 is the ITEM element, although it
    // is the third child.
    EXPECT_STREQ(translation->findChild("Item", 1)->text(), "no name");
    EXPECT_STREQ(translation->findChild("language", 0)->text(), "english");
    // Five items match, so 4 is the last valid index.
    EXPECT_EQ(translation->findChild("item", 5), nullptr);
    EXPECT_EQ(translation->findChild(nullptr, 0), nullptr);
    EXPECT_EQ(translation->childAt(7), nullptr);
    EXPECT_EQ(translation->childAt(-1), nullptr);
    EXPECT_STREQ(translation->childAt(0)->name(), "language");
}

TEST_F(CatalogueQueries, FindChildWhereSkipsChildrenWithoutTheAttribute) {
    const XmlElement* next =
        translation->findChildWhere("item", "name", "INSTALLER/MAIN/NEXT", 0);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->text(), "Next >");
    // Index 1 passes over the two items in between, whose name is missing or different, and
    // reaches the fifth child. The attribute's name is compared without regard to case too.
    EXPECT_STREQ(
        translation->findChildWhere("item", "NAME", "installer/main/next", 1)
            ->text(),
        "second");
    EXPECT_EQ(
        translation->findChildWhere("item", "name", "installer/main/next", 2),
        nullptr);
    EXPECT_EQ(
        translation->findChildWhere("item", "name", "installer/main/next", -1),
        nullptr);
    // A self-closing item is found and has null text.
    const XmlElement* back =
        translation->findChildWhere("item", "name", "installer/main/back", 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), nullptr);
    // A null value matches an attribute without "=".
    EXPECT_STREQ(
        translation->findChildWhere("item", "name", nullptr, 0)->text(),
        "null value");
    EXPECT_EQ(
        translation->countChildrenWhere("item", "name", "installer/main/next"),
        2);
    EXPECT_EQ(translation->countChildrenWhere("item", "name", nullptr), 1);
    // A missing attribute is not the same as a null value: asking for null finds only elements
    // that carry the attribute without "=".
    EXPECT_EQ(translation->countChildrenWhere("item", "missing", nullptr), 0);
}

TEST_F(CatalogueQueries, AttributesAndFallbacks) {
    const XmlElement* defaults = translation->findChild("defaults", 0);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->attributeCount(), 3);
    EXPECT_STREQ(defaults->findAttribute("WMA")->value.c_str(), "yes");
    EXPECT_EQ(defaults->attributeAt(3), nullptr);
    EXPECT_EQ(defaults->attributeAt(-1), nullptr);
    EXPECT_STREQ(defaults->attributeAt(0)->name.c_str(), "language");
    // The fallback replaces an empty value, a null value (dir) and a missing attribute alike; only
    // a value with characters in it, such as wma's "yes", wins over it.
    EXPECT_STREQ(attributeValue(defaults, "language", "english"), "english");
    EXPECT_STREQ(attributeValue(defaults, "dir", "C:\\"), "C:\\");
    EXPECT_STREQ(attributeValue(defaults, "missing", "fb"), "fb");
    EXPECT_EQ(attributeValue(defaults, "missing", nullptr), nullptr);
    EXPECT_STREQ(attributeValue(defaults, "wma", "no"), "yes");
    // Compares pointers, not characters. Defaults is an empty-element tag, so both are null here.
    EXPECT_EQ(defaults->value(), defaults->text());
}

// Text is written as stored, without turning characters back into references: "&lt;" is read as
// "<" and written as "<". An element's text comes out in one piece before its children, so
// "x<b/>y" gives "xy<b />". Null text gives the short " />" form, while empty text gives a close
// tag. Text of the root itself, like "between", is not written.
TEST(ToXml, WritesMarkupBackQuotingOnlyWhatHasSpaces) {
    const struct {
        const char* input;
        const char* markup;
    } cases[] = {
        {"<a x=\"p q\" y=z></a>", "<a x=\"p q\" y=z></a>"},
        {"<a b/>", "<a b= />"},
        {"<a x=\"&amp;\">&lt;</a>", "<a x=&amp;><</a>"},
        {"<\"p q\" \"r s\"=\"t u\">x<b/>y</\"p q\">",
         "<\"p q\" \"r s\"=\"t u\">xy<b /></\"p q\">"},
        {"<a/>between<b>t</b>", "<a /><b>t</b>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        XmlDocument document;
        load(document, c.input);
        // Building a std::string needs a non-null pointer, so the case with empty input also
        // requires toXml to give an empty string, not a null one.
        EXPECT_EQ(std::string(document.toXml().c_str()), c.markup) << c.input;
    }
    XmlDocument document;
    load(document, "<a x=\"p q\" y=z></a>");
    // Writing can start at any element, not just at the document.
    EXPECT_STREQ(document.childAt(0)->toXml().c_str(), "<a x=\"p q\" y=z></a>");
}

TEST(CopyOfElement, CopiesTheWholeSubtreeWithItsOwnParentLinks) {
    // Allocated on the heap so that it can be destroyed before the copy is looked at; a link still
    // leading into the old tree would then dangle.
    auto* document = new XmlDocument;
    load(*document, "<r><a x=\"1\">t<b><c/></b>u</a></r>");
    XmlElement copy(*document->childAt(0));
    delete document;  // the copy shares nothing with the original
    EXPECT_EQ(dumpTree(copy), "(r '' (a @x=\"1\" 'tu' (b '' (c))))");
    // The original's parent was the document. The copy is the top of its own tree, so that link is
    // not carried over, while the links below it lead to the copied nodes.
    EXPECT_EQ(copy.parent(), nullptr);
    const XmlElement* a = copy.childAt(0);
    EXPECT_EQ(a->parent(), &copy);
    EXPECT_EQ(a->childAt(0)->parent(), a);
    EXPECT_EQ(a->childAt(0)->childAt(0)->parent(), a->childAt(0));
    // Lines and kind must be copied as well; a copy that rebuilt only names and texts would lose
    // them.
    EXPECT_EQ(a->lineOf(XmlOpenLine), 1);
    EXPECT_EQ(a->kind(), 1);
}

}  // namespace
