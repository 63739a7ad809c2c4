#pragma once

#include <cstdint>

#include "settings/PreferenceReader.h"

class LanguageCatalog;

// The name of the language the user chose, process-wide: the player's stored
// "Language" preference at start-up, replaced by the language page when the
// user picks one. It may name a language the package does not offer; the
// summary shows it and the worker stores it for the player.
constexpr uint32_t LanguageChoiceCapacity = 8000;  // bytes, NUL included
extern char languageChoice[LanguageChoiceCapacity];

// Replaces languageChoice, cut to fit with its NUL.
void setLanguageChoice(const char* name);

// The start-up selection: languageChoice becomes the stored "Language"
// preference (`defaultLanguage`, which may be null, when none is stored);
// that language is chosen when the package offers it, English otherwise;
// English is the fallback for every key. Returns the result of the last
// selectLanguage.
int selectStartupLanguage(LanguageCatalog& catalog, const char* defaultLanguage,
                          PreferenceReader& preferences);
