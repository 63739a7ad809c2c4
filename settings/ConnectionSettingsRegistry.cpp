/*
 * Moves the connection page's choices between ConnectionSettings and the player's registry keys.
 * Loading starts from the defaults and lays over them what could be read and fits. Saving goes
 * from the connection type through the proxy switch, address and authentication switch to name and
 * password, and ends early at a failed call or a switch that is off. The type lives in the product
 * key, the rest in the preferences key below it. Texts are stored without a NUL, so lengths travel
 * beside the pointers.
 */
#include <windows.h>

#include <cstring>

#include "core/ChangeRecorder.h"
#include "core/RegistryKey.h"
#include "settings/ConnectionSettings.h"
#include "settings/RegistryNames.h"

namespace {

// The flags are short texts; a longer value is not one the player wrote and
// leaves the default.
constexpr DWORD StoredFlagCapacity = 16;

void loadConnectionType(const RegistryKey& product,
                        ConnectionSettings& settings) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (product.queryValue(RegValueConnectionType, &value, &size) !=
        ERROR_SUCCESS)
        return;
    // The value is unsigned: a type of -1 is saved as 4294967295, fails the test against 2 and
    // comes back as -1. A value shorter than four bytes also counts as not chosen.
    bool known = size == sizeof value && value <= 2;
    settings.ConnectionType = known ? static_cast<int32_t>(value) : -1;
}

void loadFlag(const RegistryKey& preferences, const char* name, int32_t* flag) {
    char text[StoredFlagCapacity];
    DWORD size = sizeof text;
    // `size` goes in as the capacity and comes back as the stored length, which the parser needs
    // because the text may have no NUL.
    if (preferences.queryValue(name, text, &size) != ERROR_SUCCESS) return;
    *flag = parseStoredFlag(text, size);
}

void loadProxyAddress(const RegistryKey& preferences,
                      ConnectionSettings& settings) {
    // Read at its own length, since a host of 1023 characters with ":8080" behind it is longer
    // than a text field.
    std::string value;
    if (preferences.queryBytes(RegValueWebProxyUrl, &value) != ERROR_SUCCESS)
        return;
    applyStoredProxyAddress(settings, value.data(), value.size());
}

// Reads at most a field's size; a longer value, or one that fills the field
// without room for its NUL, is left out (copyStoredText).
bool loadText(const RegistryKey& preferences, const char* name,
              char (&field)[ConnectionTextSize]) {
    char value[ConnectionTextSize];
    DWORD size = sizeof value;
    bool loaded = preferences.queryValue(name, value, &size) == ERROR_SUCCESS &&
                  copyStoredText(field, value, size);
    // The buffer may have held the password, so it is wiped whether or not the text was taken. A
    // plain memset before the return could be optimized away.
    SecureZeroMemory(value, sizeof value);
    return loaded;
}

DWORD fieldLength(const char (&field)[ConnectionTextSize]) {
    // The search stays inside the field. Without a NUL the length is 1023, so a copy with its
    // terminator still fits ConnectionTextSize.
    const void* nul = std::memchr(field, '\0', ConnectionTextSize);
    return nul != nullptr
               ? static_cast<DWORD>(static_cast<const char*>(nul) - field)
               : static_cast<DWORD>(ConnectionTextSize - 1);
}

// The player reads these texts at their stored length: no NUL is stored.
LONG storeText(const RecordedKey& key, const char* name, const char* text,
               DWORD length) {
    return key.setStringBytes(name, text, length);
}

LONG storePassword(const RecordedKey& preferences,
                   const ConnectionSettings& settings) {
    char scrambled[ConnectionTextSize];
    DWORD length = fieldLength(settings.WebProxyPassword);
    std::memcpy(scrambled, settings.WebProxyPassword, length);
    // scramblePassword works in place on a NUL-terminated text; `length` is at most 1023, so this
    // index exists.
    scrambled[length] = '\0';
    scramblePassword(scrambled);
    // The result is held back so that the buffer can be wiped before returning.
    LONG result =
        preferences.setSecret(RegValueWebProxyPassword, scrambled, length);
    SecureZeroMemory(scrambled, sizeof scrambled);
    return result;
}

}  // namespace

void loadConnectionSettings(ConnectionSettings& settings) {
    // Comes first so that each early return below leaves a complete set of values.
    setConnectionDefaults(settings);
    RegistryKey product;
    if (product.open(HKEY_CURRENT_USER, RegKeyProduct) != ERROR_SUCCESS) return;
    // Without the preferences the player has stored nothing of this, not
    // even the connection type.
    RegistryKey preferences;
    if (preferences.open(product.get(), RegKeyPreferences) != ERROR_SUCCESS)
        return;
    loadConnectionType(product, settings);
    loadFlag(preferences, RegValueUseWebProxy, &settings.UseWebProxy);
    loadProxyAddress(preferences, settings);
    loadFlag(preferences, RegValueUseWebProxyAuth, &settings.UseWebProxyAuth);
    loadText(preferences, RegValueWebProxyUserName, settings.WebProxyUserName);
    // Unscrambled only when a stored text was really taken; otherwise the field keeps its empty
    // default.
    if (loadText(preferences, RegValueWebProxyPassword,
                 settings.WebProxyPassword))
        unscramblePassword(settings.WebProxyPassword);
}

void saveConnectionSettings(const ConnectionSettings& settings,
                            ChangeRecorder* recorder) {
    RecordedKey software(recorder);
    // Opened only as the parent for the product key, so the right to create subkeys is enough.
    if (software.open(HKEY_CURRENT_USER, RegKeySoftware, KEY_CREATE_SUB_KEY) !=
        ERROR_SUCCESS)
        return;
    RecordedKey product(recorder);
    if (product.create(software, RegKeyVendorProduct) != ERROR_SUCCESS) return;
    RecordedKey preferences(recorder);
    if (preferences.create(product, RegKeyPreferences) != ERROR_SUCCESS) return;
    if (product.setDword(RegValueConnectionType,
                         static_cast<DWORD>(settings.ConnectionType)) !=
        ERROR_SUCCESS)
        return;
    // A stop below leaves what the registry held: switching the proxy off
    // keeps the older address for the next time it is switched on.
    if (preferences.setString(
            RegValueUseWebProxy, storedFlag(settings.UseWebProxy),
            RegistryText::WithoutTerminator) != ERROR_SUCCESS ||
        settings.UseWebProxy == 0)
        return;
    // Reached only with the proxy on. Host "proxy" with port 0 is stored as "proxy:8080".
    std::string address = formatStoredProxyAddress(settings);
    if (storeText(preferences, RegValueWebProxyUrl, address.data(),
                  static_cast<DWORD>(address.size())) != ERROR_SUCCESS)
        return;
    // With authentication off the function ends here, and an older name and password stay stored.
    if (preferences.setString(
            RegValueUseWebProxyAuth, storedFlag(settings.UseWebProxyAuth),
            RegistryText::WithoutTerminator) != ERROR_SUCCESS ||
        settings.UseWebProxyAuth == 0)
        return;
    if (storeText(preferences, RegValueWebProxyUserName,
                  settings.WebProxyUserName,
                  fieldLength(settings.WebProxyUserName)) != ERROR_SUCCESS)
        return;
    storePassword(preferences, settings);
}
