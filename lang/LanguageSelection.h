#pragma once

#include <cstdint>

class LanguageCatalog;

// The name of the language the user chose, process-wide: the player's stored
// "Language" preference at start-up, replaced by the language page when the
// user picks one. It may name a language the package does not offer; the
// summary shows it and the worker stores it for the player.
constexpr uint32_t LanguageChoiceCapacity = 8000;  // bytes, NUL included
extern char languageChoice[LanguageChoiceCapacity];

// Replaces languageChoice, cut to fit with its NUL.
void setLanguageChoice(const char* name);

// Reads one of the player's preferences with the private-profile functions'
// arguments, as the player's profile store does.
class PreferenceReader {
public:
    virtual ~PreferenceReader() = default;
    // The count of characters placed in `buffer` (NUL-terminated within
    // `capacity`), `defaultText` when nothing is stored.
    virtual uint32_t readString(const char* section, const char* key,
                                const char* defaultText, char* buffer,
                                uint32_t capacity, const char* iniFileName) = 0;
};

// The start-up selection: languageChoice becomes the stored "Language"
// preference (`defaultLanguage`, which may be null, when none is stored);
// that language is chosen when the package offers it, English otherwise;
// English is the fallback for every key. Returns the result of the last
// selectLanguage.
int selectStartupLanguage(LanguageCatalog& catalog, const char* defaultLanguage,
                          PreferenceReader& preferences);
