#pragma once

#include <cstdint>
#include <string>

// The one formatter for texts with conversions: catalogue templates
// ("Installing File: %s"), the parse error messages ("line %d of %s") and
// the texts made from them. Such texts come from language files and
// registries, so they are never handed to printf: only the conversions a
// caller gives a value for are expanded, and a translation with a stray
// "%d" or a second "%s" can neither read past the arguments nor crash.

// What the conversions are filled with.
struct TemplateValues {
    // Each "%s"; null leaves "%s" as it stands.
    const char* text = nullptr;
    // Each "%d", in decimal, when hasNumber.
    bool hasNumber = false;
    int64_t number = 0;

    static TemplateValues ofText(const char* text) {
        TemplateValues values;
        values.text = text;
        return values;
    }
    TemplateValues& withNumber(int64_t value) {
        hasNumber = true;
        number = value;
        return *this;
    }
};

// `format` with each given conversion replaced and each "%%" made one '%';
// every other '%' stays as it is. A null format gives the empty string.
std::string formatTemplate(const char* format, const TemplateValues& values);

// `value` in decimal digits appended to `out`. The formatter's and the
// install record's one writer of 64-bit numbers: it divides with 32-bit
// operations only, where a 64-bit division on this 32-bit target is a call
// into the compiler's runtime.
void appendDecimal(std::string* out, uint64_t value);
