#include "core/TemplateFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* format;
    TemplateValues values;
    const char* formatted;
};

TemplateValues textAndNumber(const char* text, int64_t number) {
    return TemplateValues::ofText(text).withNumber(number);
}

TemplateValues numberOnly(int64_t number) {
    return TemplateValues().withNumber(number);
}

// Only what the caller gives is expanded: a conversion without its value,
// an unknown conversion and a lone '%' at the end stay as written.
const FormatCase FormatCases[] = {
    {"Installing File: %s", TemplateValues::ofText("a.dll"),
     "Installing File: a.dll"},
    {"%s and %s", TemplateValues::ofText("x"), "x and x"},
    {"line %d of %s", textAndNumber("f.xml", 12), "line 12 of f.xml"},
    {"%d%%", numberOnly(-4), "-4%"},
    {"%s at %d", TemplateValues::ofText("t"), "t at %d"},
    {"%s at %d", numberOnly(7), "%s at 7"},
    {"100%% %x %n %", textAndNumber("t", 1), "100% %x %n %"},
    {"%%s", TemplateValues::ofText("t"), "%s"},
    {"%s", TemplateValues::ofText("%d"), "%d"},
    {"", textAndNumber("t", 1), ""},
    {"%d", numberOnly(4294967296LL), "4294967296"},
};

TEST(TemplateFormat, ExpandsOnlyTheConversionsItIsGiven) {
    for (const FormatCase& c : FormatCases)
        EXPECT_EQ(formatTemplate(c.format, c.values), c.formatted) << c.format;
    EXPECT_EQ(formatTemplate(nullptr, TemplateValues::ofText("t")), "");
}

}  // namespace
