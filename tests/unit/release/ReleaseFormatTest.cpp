// The release setup formats through msvcrt.dll (release/ReleaseFormat.cpp); its
// callers rely on C99 snprintf: a NUL inside the buffer whatever the length,
// and the full length returned so that a cut is seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The setup's own formats: the install log's time stamp, folder names, the
// proxy port, the user-installed language, the portal address.
TEST(ReleaseFormat, FormatsTheSetupsConversionsAsC99Does) {
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u ",
                      2026u, 3u, 7u, 9u, 5u, 0u, 42u);
    EXPECT_STREQ("2026-03-07 09:05:00.042 ", text);
    EXPECT_EQ(24, length);

    const struct {
        const char* format;
        unsigned value;
        const char* expected;
    } numbers[] = {
        {"lyi%05x", 0xabcu, "lyi00abc"},
        {"lyp%05x", 0xfffffu, "lypfffff"},
        {"%u", 65535u, "65535"},
        {"%X", 0xdeadbeefu, "DEADBEEF"},
    };
    for (const auto& number : numbers) {
        length = std::snprintf(text, sizeof text, number.format, number.value);
        EXPECT_STREQ(number.expected, text) << number.format;
        EXPECT_EQ(int(std::strlen(number.expected)), length) << number.format;
    }

    length = std::snprintf(text, sizeof text, "User-installed language (%s)",
                           "Esperanto");
    EXPECT_STREQ("User-installed language (Esperanto)", text);
    EXPECT_EQ(35, length);
}

TEST(ReleaseFormat, CutTextEndsInsideTheBufferAndReportsItsFullLength) {
    const std::string address = "https://example.invalid/portal?x=1";
    const struct {
        size_t size;
        const char* expected;
    } cases[] = {
        {1, ""},
        {5, "http"},
        {address.size(), "https://example.invalid/portal?x="},  // one short
        {address.size() + 1, "https://example.invalid/portal?x=1"},  // fits
        {address.size() + 9, "https://example.invalid/portal?x=1"},
    };
    for (const auto& c : cases) {
        char text[64];
        std::memset(text, '#', sizeof text);
        int length = std::snprintf(text, c.size, "%s", address.c_str());
        EXPECT_EQ(int(address.size()), length) << c.size;
        EXPECT_STREQ(c.expected, text) << c.size;
        // Nothing written past the buffer.
        EXPECT_EQ('#', text[c.size]) << c.size;
    }
}

TEST(ReleaseFormat, AnEmptyBufferIsLeftAloneAndTheLengthStillCounted) {
    char untouched = '#';
    EXPECT_EQ(11, std::snprintf(&untouched, 0, "&language=%s", "x"));
    EXPECT_EQ('#', untouched);
}

// What tells the two engines apart: msvcrt writes three exponent digits.
// Without it every case above would pass through the extension's engine too.
TEST(ReleaseFormat, RunsThroughTheSystemsRuntime) {
    char text[32];
    std::snprintf(text, sizeof text, "%e", 1.0);
    EXPECT_STREQ("1.000000e+000", text);
}

}  // namespace
