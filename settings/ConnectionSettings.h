#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Size of each text field, its NUL included.
constexpr size_t ConnectionTextSize = 1024;
constexpr uint32_t DefaultProxyPort = 8080;

// How the player reaches the internet, as the connection page edits it and
// the player stores it. Plain data that the choices record zero-fills;
// setConnectionDefaults gives the defaults loading starts from.
struct ConnectionSettings {
    int32_t ConnectionType;  // -1 not chosen, 0 modem, 1 LAN, 2 none
    int32_t UseWebProxy;
    char WebProxyURL[ConnectionTextSize];  // host only, no port
    uint32_t WebProxyPort;
    int32_t UseWebProxyAuth;
    char WebProxyUserName[ConnectionTextSize];
    // Plain text while in memory; never logged or shown unmasked.
    char WebProxyPassword[ConnectionTextSize];
};

// Type -1, no proxy, empty host, port 8080, no authentication, empty name
// and password.
void setConnectionDefaults(ConnectionSettings& settings);

#ifdef _WIN32
// Defaults, then what the player stored under HKEY_CURRENT_USER.
void loadConnectionSettings(ConnectionSettings& settings);
class ChangeRecorder;
// Stores for the player; stops silently at the first failed registry call.
// Each key created and value written goes to `recorder` (may be null); the
// password only as a secret that was written, never its data.
void saveConnectionSettings(const ConnectionSettings& settings,
                            ChangeRecorder* recorder = nullptr);
#endif

// The player's scramble of the stored proxy password, in place. Every
// scrambled byte has its high bit set. Unscrambling gives back a character
// unchanged only when its sum with the running key reached 128; otherwise
// with its high bit flipped. Scrambling an unscrambled text gives the stored
// bytes back exactly, which keeps a password the user did not retype.
void scramblePassword(char* text);
void unscramblePassword(char* text);

// The pieces of the stored format, free of the registry.

// "UseWebProxy" and "UseWebProxyAuth": 1 when the text's leading decimal
// number is not zero.
int32_t parseStoredFlag(const char* text, size_t length);
const char* storedFlag(int32_t value);

// "WebProxyURL" is host ":" port. A value with a colon sets the host (the
// text before the first colon) and the port (the digits after it, 0 without
// digits); a value without one changes nothing. Returns whether the fields
// changed: a host that does not fit WebProxyURL leaves both as they were.
bool applyStoredProxyAddress(ConnectionSettings& settings, const char* value,
                             size_t length);
// Port 0 is stored as 8080.
std::string formatStoredProxyAddress(const ConnectionSettings& settings);

// Copies a stored text (ending at its stored length or a NUL) into a field
// of ConnectionTextSize bytes. A text that does not fit with its NUL is not
// taken: cut, a name or password would be a different one.
bool copyStoredText(char (&field)[ConnectionTextSize], const char* value,
                    size_t length);
