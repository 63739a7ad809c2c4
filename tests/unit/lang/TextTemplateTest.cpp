/*
 * Pins down the two halves of template handling: fillTemplate puts one argument into a text, and
 * templateFault tells beforehand whether a text suits the number of arguments its key takes.
 */
#include <gtest/gtest.h>

#include "lang/TextTemplate.h"

namespace {

// Each %s takes the same argument and %% becomes a single %. The inserted text is not scanned
// again, so the argument "50%s" comes out unchanged. A null template gives an empty string.
TEST(TextTemplateTest, FillsOnlyItsOwnConversions) {
    struct Case {
        const char* text;
        const char* argument;
        const char* filled;
    } cases[] = {
        {"Installing File: %s", "readme.htm", "Installing File: readme.htm"},
        {"100%% of %s", "x", "100% of x"},
        // What printf would read past its arguments stays as it is.
        {"%d files in %s %n", "C:\\", "%d files in C:\\ %n"},
        {"%s and %s", "a", "a and a"},
        {"trailing %", "a", "trailing %"},
        {"%s", "50%s", "50%s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filled, fillTemplate(c.text, c.argument)) << c.text;
    }
    EXPECT_EQ("", fillTemplate(nullptr, "x"));
}

// Null means sound. The count of %s must match exactly and no other conversion may appear: "%d of
// %s" has the right count but still fails, and "% s" does not pass for %s.
TEST(TextTemplateTest, NamesWhatMakesATranslationUnsafe) {
    struct Case {
        const char* text;
        int arguments;
        bool sound;
    } cases[] = {
        {"Installing File: %s", 1, true}, {"100%% of %s", 1, true},
        {"no argument", 1, false},        {"%s then %s", 1, false},
        {"%d of %s", 1, false},           {"% s", 1, false},
        {"plain 50%% text", 0, true},     {"plain %s", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sound, templateFault(c.text, c.arguments) == nullptr)
            << c.text;
    }
}

}  // namespace
