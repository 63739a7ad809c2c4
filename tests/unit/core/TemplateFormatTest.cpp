/*
 * Checks how formatTemplate fills "%s" and "%d" from a TemplateValues, and how appendDecimal
 * writes an unsigned 64-bit number. A TemplateValues carries a text, a number or both, and the
 * format table pairs each kind with formats that ask for more or less than it holds. The digits
 * are tested apart from the formats because appendDecimal also takes values above INT64_MAX.
 */
#include "core/TemplateFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
    {"%d", numberOnly(INT64_MAX), "9223372036854775807"},
    {"%d", numberOnly(INT64_MIN), "-9223372036854775808"},
};

TEST(TemplateFormat, ExpandsOnlyTheConversionsItIsGiven) {
    // Inserted text is not scanned again: "%s" with the text "%d" gives "%d". INT64_MIN is in the
    // table because its magnitude, 9223372036854775808, does not fit a signed 64-bit number.
    for (const FormatCase& c : FormatCases)
        EXPECT_EQ(formatTemplate(c.format, c.values), c.formatted) << c.format;
    // A null format gives an empty string, even with a value to insert.
    EXPECT_EQ(formatTemplate(nullptr, TemplateValues::ofText("t")), "");
}

// Every digit position of a 64-bit number, across the 32-bit halves its
// division works in.
TEST(TemplateFormat, AppendsDecimalDigitsOfEvery64BitNumber) {
    // 4294967295 and 4294967296 lie on either side of the 32-bit limit, and the last two values
    // have the full 20 digits.
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {4294967295u, "4294967295"},
        {4294967296ull, "4294967296"},
        {42949672960ull, "42949672960"},
        {10000000000000000000ull, "10000000000000000000"},
        {UINT64_MAX, "18446744073709551615"},
    };
    for (const auto& c : cases) {
        // Starts with text in place to show that the digits are added after it and do not replace
        // it.
        std::string out = "n=";
        appendDecimal(&out, c.value);
        EXPECT_EQ(out, std::string("n=") + c.text);
    }
}

}  // namespace
