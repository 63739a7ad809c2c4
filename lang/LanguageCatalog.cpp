/*
 * Keeps a list of languages with the files that define them, and answers text queries from up to
 * two parsed translations. addLanguagesOf fills the list; loading a language looks its file up
 * there, parses it and keeps the matching translation element together with the document that owns
 * it. The list must therefore be filled before the base loadTranslation can find anything. Queries
 * still give defaults while both slots are empty.
 */
#include "lang/LanguageCatalog.h"

#include <new>

#include "core/ByteStream.h"
#include "core/TemplateFormat.h"
#include "lang/Keys.h"
#include "lang/LanguageDiscoveryObserver.h"
#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

namespace {

// The text of the element's first `tag` child, or null when there is none
// or it is empty: a folder or entry name that is empty names nothing.
const char* firstChildText(const XmlElement* element, const char* tag) {
    if (element == nullptr) return nullptr;
    const XmlElement* child = element->findChild(tag, 0);
    if (child == nullptr) return nullptr;
    const char* text = child->text();
    return (text != nullptr && text[0] != '\0') ? text : nullptr;
}

// A null translation, as in an unfilled slot, simply has no items, so lookup can try both slots
// without checking them.
const XmlElement* findItem(const XmlElement* translation, const char* key) {
    if (translation == nullptr) return nullptr;
    return translation->findChildWhere(LangElementItem, LangAttributeName, key,
                                       0);
}

}  // namespace

const char* translationLanguage(const XmlElement& translation) {
    return firstChildText(&translation, LangElementLanguage);
}

LanguageCatalog::LanguageCatalog() = default;

// Defined here, where XmlDocument is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete it.
LanguageCatalog::~LanguageCatalog() = default;

int LanguageCatalog::loadTranslation(const char* name,
                                     const XmlElement** translation,
                                     std::unique_ptr<XmlDocument>* document) {
    int index = findLanguage(name);
    if (index < 0) return TranslationUnknownLanguage;
    ByteStream stream;
    // The pair's first half is the file name, opened here as a disk path. No slot has been touched
    // yet, so an early return keeps the old translation.
    if (!stream.openFile(languages_.pairAt(index)->first.c_str(),
                         StreamFlagsReadShared)) {
        return TranslationUnreadable;
    }
    return adoptTranslation(name, stream, translation, document);
}

int LanguageCatalog::selectLanguage(const char* name) {
    int result = loadTranslation(name, &chosenTranslation_, &chosenDocument_);
    // A name too large to copy keeps the old one; the texts are those of
    // the new language all the same.
    if (result >= 0 && name != currentLanguage_.c_str()) {
        // Skipped when the caller passes the pointer from currentLanguageName() back, which would
        // copy the string onto itself; the test above compares addresses, not spelling.
        currentLanguage_.assign(name);
    }
    return result;
}

int LanguageCatalog::selectFallbackLanguage(const char* name) {
    return loadTranslation(name, &fallbackTranslation_, &fallbackDocument_);
}

const char* LanguageCatalog::lookup(const char* key, bool useFallback) const {
    const XmlElement* item = findItem(chosenTranslation_, key);
    if (item != nullptr) return item->text();
    if (!useFallback) return nullptr;
    item = findItem(fallbackTranslation_, key);
    if (item != nullptr) return item->text();
    return key;
}

const char* LanguageCatalog::currentLanguageName() const {
    const char* name = currentLanguage_.c_str();
    return name != nullptr ? name : "";
}

int LanguageCatalog::languageNames(std::vector<std::string>* names) const {
    names->clear();
    for (int i = 0; i < languages_.count(); ++i) {
        names->emplace_back(languages_.pairAt(i)->second.c_str());
    }
    return static_cast<int>(names->size());
}

std::string LanguageCatalog::helpPath(const char* pathTemplate) const {
    // Only one translation is consulted: a chosen one without a help folder gets the default, even
    // if the fallback translation names a folder.
    const char* folder = firstChildText(translationInUse(), LangElementHelp);
    if (folder == nullptr) folder = DefaultHelpFolder;
    // The folder comes from a language file and is inserted as it stands.
    return formatTemplate(pathTemplate, TemplateValues::ofText(folder));
}

const char* LanguageCatalog::licenseEntryName() const {
    const char* entry = firstChildText(translationInUse(), LangElementLicense);
    return entry != nullptr ? entry : FallbackLicenseEntry;
}

int LanguageCatalog::findLanguage(const char* name) const {
    if (name == nullptr) return -1;
    for (int i = 0; i < languages_.count(); ++i) {
        if (languages_.pairAt(i)->second.equalsIgnoreCase(name)) return i;
    }
    return -1;
}

void LanguageCatalog::addLanguagesOf(const char* fileName,
                                     const XmlElement& document,
                                     LanguageDiscoveryObserver* observer) {
    for (int i = 0;; ++i) {
        const XmlElement* translation =
            document.findChild(LangElementTranslation, i);
        if (translation == nullptr) return;
        const char* language = translationLanguage(*translation);
        // An unnamed translation is skipped, not taken as the end; only a missing element at index
        // i ends the loop.
        if (language == nullptr) continue;
        // Searching again for each element also catches repeats within one file: with German
        // followed by german, the first is listed and the second is reported against the same file
        // name.
        int listed = findLanguage(language);
        if (listed < 0) {
            // Out of memory leaves the language unlisted, as if the file
            // did not offer it.
            languages_.append(fileName, language);
        } else if (observer != nullptr) {
            observer->languageRepeated(
                fileName, language, languages_.pairAt(listed)->first.c_str());
        }
    }
}

int LanguageCatalog::adoptTranslation(const char* name,
                                      const ByteStream& stream,
                                      const XmlElement** translation,
                                      std::unique_ptr<XmlDocument>* document) {
    std::unique_ptr<XmlDocument> parsed(new (std::nothrow) XmlDocument);
    if (!parsed || parsed->load(stream, nullptr) != 0) {
        return TranslationUnreadable;
    }
    for (int i = 0;; ++i) {
        const XmlElement* candidate =
            parsed->findChild(LangElementTranslation, i);
        if (candidate == nullptr) return TranslationNotInFile;
        // Both slots must change together: the first assignment destroys the old document, which
        // the old translation pointer refers to. Moving transfers ownership without relocating the
        // parsed document, so candidate stays valid.
        if (textEqualsIgnoreCase(translationLanguage(*candidate), name)) {
            *document = std::move(parsed);
            *translation = candidate;
            return TranslationLoaded;
        }
    }
}

const XmlElement* LanguageCatalog::translationInUse() const {
    return chosenTranslation_ != nullptr ? chosenTranslation_
                                         : fallbackTranslation_;
}

const char* catalogText(const LanguageCatalog* catalog, const char* key) {
    if (catalog == nullptr) return key;
    const char* text = catalog->lookup(key, true);
    // For a non-null key, null here means an item was found but has no text; a missing key has
    // already come back as itself.
    return text != nullptr ? text : "";
}
