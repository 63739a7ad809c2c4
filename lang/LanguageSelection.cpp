/*
 * Picks the language at startup: the stored preference goes through the languageChoice buffer into
 * the catalogue, with the fallback language replacing a choice that fails to load.
 */
#include "lang/LanguageSelection.h"

#include <cstring>

#include "lang/Keys.h"
#include "lang/LanguageCatalog.h"
#include "settings/RegistryNames.h"

char languageChoice[LanguageChoiceCapacity];

void setLanguageChoice(const char* name) {
    if (name == nullptr) name = "";
    size_t length = std::strlen(name);
    if (length > LanguageChoiceCapacity - 1)
        length = LanguageChoiceCapacity - 1;
    // memmove allows name to point into languageChoice itself.
    std::memmove(languageChoice, name, length);
    languageChoice[length] = '\0';
}

int selectStartupLanguage(LanguageCatalog& catalog, const char* defaultLanguage,
                          PreferenceReader& preferences) {
    languageChoice[0] = '\0';
    preferences.readString(IniSectionPreferences, RegValueLanguage,
                           defaultLanguage != nullptr ? defaultLanguage : "",
                           languageChoice, LanguageChoiceCapacity,
                           IniPlayerFile);
    // Whatever the reader did, the choice stays a terminated text.
    languageChoice[LanguageChoiceCapacity - 1] = '\0';
    int result = catalog.selectLanguage(languageChoice);
    if (result != TranslationLoaded) {
        result = catalog.selectLanguage(FallbackLanguageName);
    }
    // Loaded into its own slots even when already chosen; the result is ignored, so the return
    // value reports only the main selection.
    catalog.selectFallbackLanguage(FallbackLanguageName);
    return result;
}
