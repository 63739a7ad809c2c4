/*
 * Checks the registry that maps negative error codes to message records. Each module takes a block
 * of 65536 codes, counted downwards: the basic one starts at -65536, the parser's at -131072 and
 * the next at -196608, and a message's code is its module's base minus its slot. The registry is
 * reference counted; some tests acquire and release it themselves, others let XmlDocument objects
 * do it, the first of which also registers the parser module. Since bases depend on what was
 * registered before, a registry left over from one test would change the codes seen by the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "xml/ErrorRegistry.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

namespace {

// The registry is process-wide: every test starts and ends without one.
class ErrorRegistryTest : public testing::Test {
protected:
    // Fatal, so the test body does not run on a leftover registry whose modules would shift the
    // expected codes.
    void SetUp() override { ASSERT_EQ(currentErrorRegistry(), nullptr); }
    // Runs after the test body has returned, so documents local to the body are already destroyed
    // and have given up their references.
    void TearDown() override { EXPECT_EQ(currentErrorRegistry(), nullptr); }
};

// The order is part of the test: entry i belongs to code -65536 - i, so "out of memory" at index 1
// is -65537.
const char* const kBasicTexts[] = {
    "unknown error",
    "out of memory",
    "file not found",
    "could not read file",
    "could not write to file",
    "invalid parameter to call",
    "disk write failed (disk full?)",
    "already initialized",
    "not initialized",
    "unknown version of object requested",
    "unknown type of object requested",
    "type of file specified is not correct",
    "resource not available/found",
};

// Compared as stored, with %d and %s not yet filled in. Entry i belongs to code -131072 - i; the
// entity text at index 6 is -131078.
const char* const kParserTexts[] = {
    "open/close tags do not have equal count, tag on line %d of file %s still "
    "open",
    "XML code ends with an open tag, tag started on line %d of file %s",
    "close tags can't have parameters, tag closed on line %d of file %s",
    "close tag has different name to open tag, tag opened on line %d of file "
    "%s",
    "attribute in tag has no name on line %d of file %s",
    "tag does not have valid syntax on line %d of file %s",
    "entity tag does not have valid syntax on line %d of file %s",
    "special tag is unrecognised on line %d of file %s",
    "close tag type doesn't match open tag type on line %d of file %s",
};

TEST_F(ErrorRegistryTest, FreshRegistryHoldsTheBasicModule) {
    ErrorRegistry* registry = acquireErrorRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(currentErrorRegistry(), registry);
    EXPECT_EQ(static_cast<ErrorRegistryImpl*>(registry)->moduleCount(), 1);
    // Module names are matched without regard to case; the registered name is lower case.
    ErrorModule* basic = registry->findModuleByName("BASIC");
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->baseCode, -65536);
    ASSERT_EQ(basic->messageCount(), 13);
    for (int i = 0; i < 13; ++i) {
        ErrorMessage* message = registry->messageForCode(-65536 - i, nullptr);
        ASSERT_NE(message, nullptr) << i;
        EXPECT_STREQ(message->text, kBasicTexts[i]);
        EXPECT_EQ(message->index, i);
        // Compares addresses, not contents: a lookup hands out the registry's own record, not a
        // copy.
        EXPECT_EQ(message, &registry->basicMessages()[i]);
    }
    EXPECT_EQ(basicErrorCode(BasicOutOfMemory), -65537);
    EXPECT_EQ(registry->queryInterface(nullptr, nullptr, nullptr), 2);
    // Gives back the reference taken at the top. Without it TearDown would still find a registry.
    releaseErrorRegistry();
}

TEST_F(ErrorRegistryTest, FirstDocumentRegistersTheParserModule) {
    // On the heap, so that the test decides which document goes first.
    auto* document = new XmlDocument;
    ErrorRegistry* registry = currentErrorRegistry();
    ASSERT_NE(registry, nullptr);
    ErrorModule* parser = registry->findModuleByName("xml parser");
    ASSERT_NE(parser, nullptr);
    EXPECT_STREQ(parser->name, kXmlParserModuleName);
    EXPECT_EQ(parser->baseCode, -131072);
    ASSERT_EQ(parser->messageCount(), 9);
    for (int i = 0; i < 9; ++i) {
        ErrorMessage* message = registry->messageForCode(-131072 - i, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->text, kParserTexts[i]);
        // Needs the enumerators to run from 0 in the same order as the texts.
        EXPECT_EQ(xmlParserErrorCode(XmlParserError(i)), -131072 - i);
    }
    // A second document shares the registry and registers nothing again.
    auto* second = new XmlDocument;
    EXPECT_EQ(currentErrorRegistry(), registry);
    EXPECT_EQ(static_cast<ErrorRegistryImpl*>(registry)->moduleCount(), 2);
    // The document that brought the registry into being goes first; the second one's reference has
    // to keep it alive.
    delete document;
    EXPECT_EQ(currentErrorRegistry(), registry);
    // The last reference goes here, and TearDown checks that the registry went with it.
    delete second;
}

TEST_F(ErrorRegistryTest, CodesOutsideEveryModuleHaveNoMessage) {
    XmlDocument document;
    ErrorRegistry* registry = currentErrorRegistry();
    // Probes both edges of each module. Thirteen basic messages end at -65548, so -65549 is
    // unused, and nine parser messages end at -131080. -196608 is the start of a block that nobody
    // has taken yet. INT32_MIN is there because it cannot be negated in 32 bits.
    const struct {
        int32_t code;
        const char* text;  // null: no message
    } cases[] = {
        {0, nullptr},
        {-1, nullptr},
        {-65535, nullptr},
        {-65536, "unknown error"},
        {-65548, "resource not available/found"},
        {-65549, nullptr},
        {-131071, nullptr},
        {-131080, kParserTexts[8]},
        {-131081, nullptr},
        {-196608, nullptr},
        {INT32_MIN, nullptr},
    };
    for (const auto& c : cases) {
        ErrorMessage* message = registry->messageForCode(c.code, nullptr);
        if (c.text == nullptr) {
            EXPECT_EQ(message, nullptr) << c.code;
            // Holds even for -65549, which lies in the basic module's block: a module answers for
            // the codes of its messages, not for its whole block.
            EXPECT_EQ(registry->findModuleByCode(c.code), nullptr) << c.code;
        } else {
            ASSERT_NE(message, nullptr) << c.code;
            EXPECT_STREQ(message->text, c.text);
        }
    }
    // With a module given, a code of another block answers nothing rather
    // than a record past the module's end.
    ErrorModule* basic = registry->findModuleByName(kBasicModuleName);
    // The distance from the basic base is 65536, far beyond its 13 records.
    EXPECT_EQ(registry->messageForCode(-131072, basic), nullptr);
    EXPECT_EQ(registry->messageForCode(-65537, basic)->code, -65537);
}

TEST_F(ErrorRegistryTest, NewModulesTakeTheNextBlockDownwards) {
    XmlDocument document;
    ErrorRegistry* registry = currentErrorRegistry();
    // Code and index start at 0 and are filled in by the registration. The registry keeps pointers
    // to these records, as the address checks below show.
    ErrorMessage records[3] = {{"one", 0, 0, nullptr},
                               {"Two", 0, 0, nullptr},
                               {"three", 0, 0, nullptr}};
    // Returns the code of the first record; the others count down from it.
    EXPECT_EQ(registry->registerMessages(records, 3, "mine"), -196608);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].code, -196608 - i);
        EXPECT_EQ(records[i].index, i);
    }
    EXPECT_EQ(registry->findMessageByText("TWO", nullptr), &records[1]);
    // Giving a module limits the search to it, so a text held by "mine" is not found in "basic".
    EXPECT_EQ(
        registry->findMessageByText("two", registry->findModuleByName("basic")),
        nullptr);
    EXPECT_EQ(registry->findMessageByText("OUT OF MEMORY", nullptr)->code,
              -65537);
    // Registering no records returns 0, which is not a code of any message.
    EXPECT_EQ(registry->registerMessages(records, 0, "mine"), 0);

    // The same record registered twice gets a second, lower code; the
    // earlier slot still answers it.
    EXPECT_EQ(registry->registerMessage(&records[0], "MINE", 7), -196611);
    EXPECT_EQ(records[0].index, 7);
    EXPECT_EQ(registry->messageForCode(-196608, nullptr), &records[0]);
    EXPECT_EQ(registry->messageForCode(-196611, nullptr), &records[0]);
}

TEST_F(ErrorRegistryTest, ModuleNameFallsBackToDefaultThenEmpty) {
    XmlDocument document;
    ErrorRegistry* registry = currentErrorRegistry();
    // The last field names the module to use when the call passes none.
    ErrorMessage named = {"a", 0, 0, "fallback"};
    ErrorMessage unnamed = {"b", 0, 0, nullptr};
    EXPECT_EQ(registry->registerMessage(&named, nullptr, 0), -196608);
    // With no name from either side the record goes into a module named "", which takes a block of
    // its own below "fallback".
    EXPECT_EQ(registry->registerMessage(&unnamed, nullptr, 0), -262144);
    EXPECT_EQ(registry->findModuleByName("FALLBACK")->baseCode, -196608);
    ErrorModule* empty = registry->findModuleByName("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messages[0], &unnamed);
}

TEST_F(ErrorRegistryTest, RemovingAModuleMovesLaterOnesUp) {
    XmlDocument document;
    auto* registry = static_cast<ErrorRegistryImpl*>(currentErrorRegistry());
    ErrorMessage record = {"x", 0, 0, nullptr};
    registry->registerMessage(&record, "third", 0);
    EXPECT_EQ(registry->removeModule("Xml Parser"), 1);
    EXPECT_EQ(registry->moduleCount(), 2);
    // "third" was at index 2 and has moved into the gap. An index kept from before a removal may
    // therefore point at another module.
    EXPECT_STREQ(registry->moduleAt(1)->name, "third");
    EXPECT_EQ(registry->findModuleByName(kXmlParserModuleName), nullptr);
    // The module is already gone, and an unknown name gives -1.
    EXPECT_EQ(registry->unregisterModule("xml parser"), -1);
    EXPECT_EQ(registry->unregisterModule("THIRD"), 1);
    // The records keep the codes they were given.
    EXPECT_EQ(record.code, -196608);
    // Still answered with the module removed: the mismatch is message 3, and -131072 - 3 =
    // -131075.
    EXPECT_EQ(xmlParserErrorCode(XmlErrorCloseTagMismatch), -131075);
}

TEST_F(ErrorRegistryTest, LastDocumentTakesTheRegistryAndCodesComeBackTheSame) {
    {
        // The inner scope destroys this document, and the registry with it, before the next one is
        // made.
        XmlDocument document;
        EXPECT_NE(currentErrorRegistry(), nullptr);
    }
    EXPECT_EQ(currentErrorRegistry(), nullptr);
    // Starts a new registry, whose blocks are handed out from the top again, so the codes equal
    // those of the first.
    XmlDocument again;
    EXPECT_EQ(basicErrorCode(BasicOutOfMemory), -65537);
    EXPECT_EQ(xmlParserErrorCode(XmlErrorEntitySyntax), -131078);
    EXPECT_EQ(currentErrorRegistry()->findModuleByName("xml parser")->baseCode,
              -131072);
}

TEST_F(ErrorRegistryTest, ReferenceCountChangesAtomically) {
    // This reference is held throughout, so the pairs in the threads never bring the count to zero
    // and destroy the registry under another thread.
    ErrorRegistry* registry = acquireErrorRegistry();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([registry] {
            for (int i = 0; i < 20000; ++i) {
                registry->addRef();
                registry->release();
            }
        });
    }
    // The threads must be finished before the count is read, or pairs still in progress would
    // change it.
    for (std::thread& thread : threads) thread.join();
    // Both calls return the new count. One reference plus this one makes 2; an update lost among
    // the 80000 pairs would show up as another number.
    EXPECT_EQ(registry->addRef(), 2);
    EXPECT_EQ(registry->release(), 1);
    releaseErrorRegistry();
}

}  // namespace
