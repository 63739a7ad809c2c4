// Loading documents from streams: widths, repeated loads, failures, copies,
// and trees too deep for any recursive walk.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "core/ByteStream.h"
#include "xml/ErrorRegistry.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"

namespace {

int32_t loadText(XmlDocument& document, const std::string& text,
                 int32_t* line = nullptr) {
    ByteStream stream;
    stream.attachMemory(
        reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())),
        uint32_t(text.size()), nullptr);
    return document.load(stream, line);
}

// Exactly `bytes`, in a heap block of that size, so that a read past the end
// is caught by the address sanitizer.
int32_t loadExact(XmlDocument& document, const std::vector<uint8_t>& bytes,
                  int32_t* line = nullptr) {
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    ByteStream stream;
    stream.attachMemory(exact.data(), uint32_t(exact.size()), nullptr);
    return document.load(stream, line);
}

std::string temporaryPath(const char* name) {
    const char* dir = std::getenv("LYRENTA_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

TEST(XmlDocumentLoad, LoadsAppendUntilOneFails) {
    XmlDocument document;
    EXPECT_EQ(loadText(document, "<a/>"), 0);
    EXPECT_EQ(loadText(document, "<b/><c/>"), 0);
    EXPECT_EQ(dumpTree(document), "(# (a) (b) (c))");
    int32_t line = 0;
    EXPECT_EQ(loadText(document, "<d>\n<e>", &line),
              xmlParserErrorCode(XmlErrorTagsStillOpen));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(document.childCount(), 0);
    // Entities do not outlive their parse.
    EXPECT_EQ(loadText(document, "<!ENTITY x 1!><f>&x;</f>"), 0);
    EXPECT_EQ(loadText(document, "<g>&x;</g>"), 0);
    EXPECT_EQ(dumpTree(document), "(# (f '1') (g 'x;'))");
}

TEST(XmlDocumentLoad, StreamWithoutContentAnswersOutOfMemory) {
    XmlDocument document;
    ByteStream closed;
    int32_t line = 99;
    EXPECT_EQ(document.load(closed, &line), -65537);
    EXPECT_EQ(line, 99);
    static uint8_t none;
    ByteStream empty;
    empty.attachMemory(&none, 0, nullptr);
    EXPECT_EQ(document.load(empty, &line), 0);
    EXPECT_EQ(dumpTree(document), "(#)");
}

TEST(XmlDocumentLoad, MemoryStreamIsParsedWholeWhateverItsPosition) {
    std::string text = "<a>x</a>";
    ByteStream stream;
    stream.attachMemory(reinterpret_cast<uint8_t*>(&text[0]),
                        uint32_t(text.size()), nullptr);
    stream.seek(3, SeekBegin);
    XmlDocument document;
    EXPECT_EQ(document.load(stream, nullptr), 0);
    EXPECT_EQ(dumpTree(document), "(# (a 'x'))");
}

TEST(XmlDocumentLoad, FileStreamIsReadFromItsPosition) {
    std::string path = temporaryPath("xml-document-test.lng");
    {
        std::ofstream out(path, std::ios::binary);
        // Read from its start, the file would fail: "<<translation>" opens
        // an element named "<translation".
        out << "junk<<translation><item name=\"k\">v</item></translation>";
    }
    ByteStream stream;
    ASSERT_TRUE(stream.openFile(path.c_str(), StreamFlagsReadShared));
    stream.seek(5, SeekBegin);
    XmlDocument document;
    EXPECT_EQ(document.load(stream, nullptr), 0);
    EXPECT_EQ(dumpTree(document),
              "(# (translation '' (item @name=\"k\" 'v')))");
    stream.close();
    std::remove(path.c_str());
}

TEST(XmlDocumentLoad, OddLastByteOfWideContentIsNeverRead) {
    // "<a></a" in units, then the low byte of a '>' that has no high byte.
    std::vector<uint8_t> bytes = encode("<a></a", Width::Wide);
    bytes.push_back('>');
    XmlDocument document;
    int32_t line = 0;
    EXPECT_EQ(loadExact(document, bytes, &line),
              xmlParserErrorCode(XmlErrorEndsInTag));
    bytes = encode("<a/>", Width::WideBigEndian);
    bytes.push_back(0);
    EXPECT_EQ(loadExact(document, bytes), 0);
    EXPECT_EQ(dumpTree(document), "(# (a))");
}

TEST(XmlDocumentLoad, ShortContentIsNarrow) {
    const struct {
        std::vector<uint8_t> bytes;
        int32_t code;
    } cases[] = {
        {{0xFF}, 0},
        {{0xFF, 0xFE}, 0},
        {{0xFE, 0xFF, '<'}, 0},  // the odd byte is no unit
        {{'<'}, -1},
    };
    for (const auto& c : cases) {
        XmlDocument document;
        int32_t code = loadExact(document, c.bytes);
        if (c.code == 0) {
            EXPECT_EQ(code, 0);
        } else {
            EXPECT_EQ(code, xmlParserErrorCode(XmlErrorEndsInTag));
        }
        EXPECT_EQ(document.childCount(), 0);
    }
}

TEST(XmlDocumentLoad, WideCharactersAboveLatin1AreNarrowedSoundly) {
    // <a x="€">’中😀ļ</a>: the euro sign and the right quote have bytes in
    // the Windows code page; the rest become '?', a surrogate pair one '?'.
    // U+013C carries the byte of '<' in its low half and starts no tag.
    const uint16_t text[] = {0xFEFF, '<', 'a', ' ',    'x',    '=',    '"',
                             0x20AC, '"', '>', 0x2019, 0x4E2D, 0xD83D, 0xDE00,
                             0x013C, '<', '/', 'a',    '>'};
    std::vector<uint8_t> bytes;
    for (uint16_t unit : text) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    XmlDocument document;
    ASSERT_EQ(loadExact(document, bytes), 0);
    EXPECT_EQ(dumpTree(document), "(# (a @x=\"\\x80\" '\\x92?\?\?'))");
}

TEST(XmlDocumentLoad, WideContentReadsAsTheEightBitTextItIsStoredAs) {
    // Each 16-bit document and the 8-bit text of its narrowed characters
    // give the same tree, error and line, also where a character outside
    // the code page stands in markup. The mark narrows to a '?' before the
    // first tag.
    using namespace std::string_literals;
    const struct {
        std::vector<uint16_t> units;
        std::string narrow;
    } cases[] = {
        {{'<', 0x4E2D, ' ', 'x', '=', '1', '/', '>'}, "<? x=1/>"},
        {{'<', 'a', '>', 0xD83D, 0xDE00, '\n', '<', '/', 'b', '>'},
         "<a>?\n</b>"},
        {{'<', 'a', ' ', 0x20AC, '=', '"', 0xDE00, '"', '/', '>'},
         "<a \x80=\"?\"/>"},
        {{'<', 'a', '>', 0, 'z', '<', '/', 'a', '>', '\n', '<'},
         "<a>\0z</a>\n<"s},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> wide = {0xFF, 0xFE};
        for (uint16_t unit : c.units) {
            wide.push_back(uint8_t(unit));
            wide.push_back(uint8_t(unit >> 8));
        }
        std::vector<uint8_t> narrow = {'?'};
        narrow.insert(narrow.end(), c.narrow.begin(), c.narrow.end());
        XmlDocument fromWide, fromNarrow;
        int32_t wideLine = 0, narrowLine = 0;
        const int32_t wideCode = loadExact(fromWide, wide, &wideLine);
        EXPECT_EQ(wideCode, loadExact(fromNarrow, narrow, &narrowLine))
            << c.narrow;
        EXPECT_EQ(wideLine, narrowLine) << c.narrow;
        EXPECT_EQ(dumpTree(fromWide), dumpTree(fromNarrow)) << c.narrow;
    }
}

TEST(XmlDocumentAssign, TakesADeepCopyWithItsOwnParentLinks) {
    XmlDocument target;
    ASSERT_EQ(loadText(target, "<old/>kept<old/>"), 0);
    {
        XmlDocument source;
        ASSERT_EQ(loadText(source, "<a x=\"1\"><b>t</b></a>"), 0);
        EXPECT_EQ(&target.assign(source), &target);
    }
    // The root's null text leaves the target's as it was.
    EXPECT_EQ(dumpTree(target), "(# 'kept' (a @x=\"1\" '' (b 't')))");
    const XmlElement* a = target.childAt(0);
    EXPECT_EQ(a->parent(), &target);
    EXPECT_EQ(a->childAt(0)->parent(), a);
    EXPECT_EQ(&target.assign(target), &target);
    EXPECT_EQ(target.root(), static_cast<const XmlElement*>(&target));
}

TEST(XmlDocumentRefCount, ReleaseDestroysAtZero) {
    auto* document = new XmlDocument;
    EXPECT_EQ(document->addRef(), 1);
    EXPECT_EQ(document->addRef(), 2);
    EXPECT_EQ(document->release(), 1);
    EXPECT_EQ(document->queryInterface(nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(document->release(), 0);
    EXPECT_EQ(currentErrorRegistry(), nullptr);
}

// Runs `work` on a thread whose whole stack is `bytes`: a walk that recursed
// once per level of nesting would overflow it.
void runOnSmallStack(size_t bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto trampoline = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepNesting, ParseCopyWriteAndDestroyDoNotRecurse) {
    const int depth = 40000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</a>";

    int32_t code = -1, unclosedCode = -1;
    std::string markup;
    int copiedDepth = 0;
    runOnSmallStack(256 * 1024, [&] {
        auto* document = new XmlDocument;
        code = loadText(*document, text);
        markup = document->toXml().c_str();
        XmlDocument copy;
        copy.assign(*document);
        delete document;
        for (const XmlElement* e = copy.childAt(0); e != nullptr;
             e = e->childAt(0)) {
            ++copiedDepth;
        }
        XmlDocument unclosed;
        unclosedCode = loadText(unclosed, text.substr(0, 3 * depth));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(markup, text);
    EXPECT_EQ(copiedDepth, depth);
    EXPECT_EQ(unclosedCode, xmlParserErrorCode(XmlErrorTagsStillOpen));
}

// Entities that refer ten times to the one before: a few hundred bytes of
// declarations that would stand for 2 * 10^levels bytes of text.
std::string laughingEntities(int levels) {
    std::string text = "<!ENTITY l0 \"ha\"!>\n";
    for (int level = 1; level <= levels; ++level) {
        text += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int k = 0; k < 10; ++k)
            text += "&l" + std::to_string(level - 1) + ";";
        text += "\"!>\n";
    }
    return text + "<a>&l" + std::to_string(levels) + ";</a>";
}

class ReferenceExpansion : public testing::TestWithParam<Width> {};

TEST_P(ReferenceExpansion, BeyondItsBoundIsOutOfMemory) {
    XmlDocument document;
    ASSERT_EQ(loadText(document, "<z/>"), 0);
    int32_t line = 0;
    const std::string text = laughingEntities(9);
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(loadExact(document, encode(text, GetParam()), &line),
              basicErrorCode(BasicOutOfMemory));
    // Stopped in one of the declarations, long before the text: lines 2-10.
    EXPECT_GE(line, 2);
    EXPECT_LE(line, 10);
    EXPECT_EQ(document.childCount(), 0);
    // The document is usable again, and the bound is per parse.
    // (The root keeps the text it had collected, as after any failed parse.)
    EXPECT_EQ(loadExact(document, encode("<b>&#41;</b>", GetParam())), 0);
    ASSERT_EQ(document.childCount(), 1);
    EXPECT_STREQ(document.childAt(0)->text(), "A");
}

// The bound grows with the document: references that give several times the
// document's own size, far more than any fixed allowance, still load.
TEST_P(ReferenceExpansion, ManyTimesTheInputWithinItsBoundLoads) {
    const std::string word = "0123456789abcdef";
    std::string text = "<!ENTITY w " + word + "!><a>";
    const int references = 40000;
    for (int i = 0; i < references; ++i) text += "&w;";
    text += "</a>";
    XmlDocument document;
    ASSERT_EQ(loadExact(document, encode(text, GetParam())), 0);
    const char* expanded = document.childAt(0)->text();
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(std::strlen(expanded), word.size() * references);
    EXPECT_GT(std::strlen(expanded), 5 * text.size());
}

INSTANTIATE_TEST_SUITE_P(Widths, ReferenceExpansion,
                         testing::ValuesIn(allWidths()), widthTestName);

}  // namespace
