#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TextString.h"
#include "xml/StringPairList.h"

class ByteStream;
class LanguageDiscoveryObserver;
class XmlDocument;
class XmlElement;

// Results of LanguageCatalog::loadTranslation (and of the selections built
// on it).
enum TranslationResult : int {
    TranslationLoaded = 0,
    TranslationUnknownLanguage = -1,  // no discovered language has the name
    TranslationUnreadable = -2,       // file missing or does not parse
    TranslationNotInFile = -3,        // the file holds no such translation
};

// The texts of the installer by key: the chosen language first, the fallback
// language second, else the key itself. Two translations are loaded at any
// time, each with the whole document it lives in; texts point into those
// documents and stay valid until the document is replaced.
class LanguageCatalog {
public:
    LanguageCatalog();
    virtual ~LanguageCatalog();
    LanguageCatalog(const LanguageCatalog&) = delete;
    LanguageCatalog& operator=(const LanguageCatalog&) = delete;

    // Loads the language `name` into the slot pair: on success (0) the
    // document slot's old document is destroyed and the translation slot
    // points into the new one; on failure (TranslationResult) both slots keep
    // their values. This base reads the language's file from disk.
    virtual int loadTranslation(const char* name,
                                const XmlElement** translation,
                                std::unique_ptr<XmlDocument>* document);

    // loadTranslation into the chosen slots; on success the current language
    // becomes `name`, spelled as given. Returns the result.
    int selectLanguage(const char* name);
    // loadTranslation into the fallback slots; the current language stays.
    int selectFallbackLanguage(const char* name);

    // The text of `key`: the chosen translation's first item of that name
    // (ignoring case), else, with useFallback, the fallback translation's,
    // else `key` itself (the same pointer, so callers can tell). A found item
    // ends the search: empty text for <item></item>, null for <item/>.
    // Without useFallback a key the chosen translation lacks yields null.
    const char* lookup(const char* key, bool useFallback) const;

    // The name given to the last successful selectLanguage; empty before.
    const char* currentLanguageName() const;
    // Empties `names`, appends every discovered language's name in discovery
    // order and returns the count.
    int languageNames(std::vector<std::string>* names) const;
    // `pathTemplate` with each %s replaced by the help folder of the
    // chosen translation (the fallback one while none is chosen): its `help`
    // element, or "help" when that is missing or empty.
    std::string helpPath(const char* pathTemplate) const;
    // The licence entry of the chosen translation (the fallback one while
    // none is chosen): its `license` element, or the English licence when
    // that is missing or empty.
    const char* licenseEntryName() const;

    // The discovered languages: first the entry (or file) name of the file
    // that defines the language, second the language's name.
    const StringPairList& languages() const { return languages_; }
    // The loaded translations, or null; for tools that inspect a catalogue.
    const XmlElement* chosenTranslation() const { return chosenTranslation_; }
    const XmlElement* fallbackTranslation() const {
        return fallbackTranslation_;
    }

protected:
    // The first discovered language named `name` (ignoring case), or -1.
    int findLanguage(const char* name) const;
    // Adds the languages of a parsed file in document order, each unless a
    // language of that name is listed already; tells `observer` (may be
    // null) of each one it passes over.
    void addLanguagesOf(const char* fileName, const XmlElement& document,
                        LanguageDiscoveryObserver* observer);
    // Parses `stream` and, when it holds a translation named `name`, fills
    // the slot pair as loadTranslation describes.
    static int adoptTranslation(const char* name, const ByteStream& stream,
                                const XmlElement** translation,
                                std::unique_ptr<XmlDocument>* document);
    StringPairList languages_;

private:
    const XmlElement* translationInUse() const;

    TextString currentLanguage_;
    std::unique_ptr<XmlDocument> chosenDocument_;
    std::unique_ptr<XmlDocument> fallbackDocument_;
    const XmlElement* chosenTranslation_ = nullptr;
    const XmlElement* fallbackTranslation_ = nullptr;
};

// A text for the user from `catalog`: the chosen language's, else the
// fallback's (English), else the key itself (also without a catalogue); an
// item without text (null) is empty text.
const char* catalogText(const LanguageCatalog* catalog, const char* key);

// The name of a translation element's language: the text of its first
// `language` child, or null when it has none or an empty one. Such a
// translation names no language and is never listed or loaded.
const char* translationLanguage(const XmlElement& translation);
