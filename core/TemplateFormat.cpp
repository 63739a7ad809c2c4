/*
 * Expands a template in one pass from left to right. Inserted text goes straight to the output and
 * is not scanned again, so a '%' within it stays literal.
 */
#include "core/TemplateFormat.h"

void appendDecimal(std::string* out, uint64_t value) {
    // The largest value, 18446744073709551615, has 20 digits.
    char digits[20];
    char* first = digits + sizeof digits;
    do {
        // value / 10 by long division in 16-bit steps: every dividend stays
        // below 10 * 2^16 after the first, so each fits in 32 bits.
        const uint32_t high = uint32_t(value >> 32);
        const uint32_t low = uint32_t(value);
        // For 2^32, high is 1 and low 0: part is 65536 and middle 6553, then part becomes 393216,
        // giving digit 6 and quotient 6553 * 65536 + 39321 = 429496729.
        uint32_t part = (high % 10) << 16 | low >> 16;
        const uint32_t middle = part / 10;
        part = (part % 10) << 16 | (low & 0xFFFF);
        *--first = char('0' + part % 10);
        value = uint64_t(high / 10) << 32 | (middle << 16 | part / 10);
    } while (value != 0);
    out->append(first, size_t(digits + sizeof digits - first));
}

std::string formatTemplate(const char* format, const TemplateValues& values) {
    std::string out;
    if (format == nullptr) return out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] == 's' && values.text != nullptr) {
            out += values.text;
            ++p;
        } else if (p[1] == 'd' && values.hasNumber) {
            uint64_t magnitude = uint64_t(values.number);
            if (values.number < 0) {
                out += '-';
                // Negated as unsigned, because the magnitude of INT64_MIN, 2^63, does not fit in
                // int64_t.
                magnitude = 0 - magnitude;
            }
            appendDecimal(&out, magnitude);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
