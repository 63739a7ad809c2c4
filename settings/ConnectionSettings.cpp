/*
 * Sets the defaults of the connection settings and converts them to and from their stored text.
 * Incoming text values carry an explicit length and may lack a NUL, so textLength finds where they
 * really end. The functions that fill a field check its size first and leave it unchanged when
 * they return false. The password functions work in place on a NUL-terminated string, each
 * starting its running key from the same seed.
 */
#include "settings/ConnectionSettings.h"

#include <cstring>

#ifndef LYRENTA_SCRAMBLE_SEED
#error \
    "LYRENTA_SCRAMBLE_SEED is the build's scramble key (settings/CMakeLists.txt)"
#endif

namespace {

// The starting value of the running key; the player must use the same one
// to read the stored password.
constexpr unsigned ScrambleSeed = LYRENTA_SCRAMBLE_SEED;
static_assert(ScrambleSeed <= 0x7F, "the scramble key has 7 bits");

size_t textLength(const char* value, size_t length) {
    const void* nul = std::memchr(value, '\0', length);
    return nul != nullptr
               ? static_cast<size_t>(static_cast<const char*>(nul) - value)
               : length;
}

}  // namespace

void setConnectionDefaults(ConnectionSettings& settings) {
    std::memset(&settings, 0, sizeof settings);
    // Matches none of the connection page's radio buttons, which stand for 0 to 2.
    settings.ConnectionType = -1;
    settings.WebProxyPort = DefaultProxyPort;
}

void scramblePassword(char* text) {
    unsigned key = ScrambleSeed;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0;
         ++p) {
        // The high bit keeps each stored byte nonzero, so the text keeps its length and its
        // terminating NUL.
        unsigned stored = ((key + *p) & 0xFF) | 0x80;
        *p = static_cast<unsigned char>(stored);
        // Both operands fit in 7 bits, so the key does too.
        key = (stored & 0x7F) ^ key;
    }
}

void unscramblePassword(char* text) {
    unsigned key = ScrambleSeed;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0;
         ++p) {
        // Kept before the overwrite, because the key advances from the stored byte, as in
        // scramblePassword.
        unsigned stored = *p;
        *p = static_cast<unsigned char>((stored - key) & 0xFF);
        key = (stored & 0x7F) ^ key;
    }
}

// Returning at the first nonzero digit means a long number cannot overflow: "007" gives 1, while
// "-0" and an empty text give 0.
int32_t parseStoredFlag(const char* text, size_t length) {
    // The leading decimal number, read as the C library reads one: blanks,
    // an optional sign, digits. Only whether it is zero matters.
    size_t i = 0;
    while (i < length &&
           (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0') return 1;
    }
    return 0;
}

const char* storedFlag(int32_t value) {
    return value != 0 ? "1" : "0";
}

bool applyStoredProxyAddress(ConnectionSettings& settings, const char* value,
                             size_t length) {
    length = textLength(value, length);
    const void* colon = std::memchr(value, ':', length);
    if (colon == nullptr) return false;
    size_t hostLength =
        static_cast<size_t>(static_cast<const char*>(colon) - value);
    if (hostLength >= ConnectionTextSize) return false;
    uint32_t port = 0;
    for (size_t i = hostLength + 1; i < length; ++i) {
        // Characters below '0' wrap to a huge unsigned value, so one comparison rejects both
        // sides.
        unsigned digit = static_cast<unsigned char>(value[i]) - '0';
        if (digit > 9) break;
        // Stops at the largest port the field holds instead of wrapping.
        if (port > (UINT32_MAX - digit) / 10) {
            // With port at 429496729, a next digit of 5 still fits and gives 4294967295, while 6
            // ends here.
            port = UINT32_MAX;
            break;
        }
        port = port * 10 + digit;
    }
    std::memcpy(settings.WebProxyURL, value, hostLength);
    settings.WebProxyURL[hostLength] = '\0';
    // Without digits after the colon this is 0, which formatStoredProxyAddress writes as the
    // default port.
    settings.WebProxyPort = port;
    return true;
}

std::string formatStoredProxyAddress(const ConnectionSettings& settings) {
    uint32_t port =
        settings.WebProxyPort != 0 ? settings.WebProxyPort : DefaultProxyPort;
    size_t hostLength =
        textLength(settings.WebProxyURL, sizeof settings.WebProxyURL);
    std::string address(settings.WebProxyURL, hostLength);
    address += ':';
    address += std::to_string(port);
    return address;
}

bool copyStoredText(char (&field)[ConnectionTextSize], const char* value,
                    size_t length) {
    length = textLength(value, length);
    // A text of exactly ConnectionTextSize is refused as well, since the NUL needs the last byte.
    if (length >= ConnectionTextSize) return false;
    std::memcpy(field, value, length);
    field[length] = '\0';
    return true;
}
