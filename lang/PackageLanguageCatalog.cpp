/*
 * Finds out which languages the package offers and reads a translation when one is asked for. The
 * constructor runs discovery at once: each unnumbered entry with the language suffix is parsed
 * into a scratch document and handed to addLanguagesOf. loadTranslation later goes from the
 * language name to its entry name through languages_ and parses that entry again.
 */
#include "lang/PackageLanguageCatalog.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/ByteStream.h"
#include "lang/Keys.h"
#include "lang/TextTemplate.h"
#include "package/PackageArchive.h"
#include "xml/ParseErrorText.h"
#include "xml/XmlDocument.h"

bool isLanguageFileName(const char* name) {
    size_t length = std::strlen(name);
    size_t suffix = sizeof(LangFileSuffix) - 1;
    // The subtraction below is unsigned: a three-letter name against a four-letter suffix would
    // wrap round and read far outside the name.
    if (length < suffix) return false;
    for (size_t i = 0; i < suffix; ++i) {
        if (asciiLower(static_cast<unsigned char>(name[length - suffix + i])) !=
            static_cast<unsigned char>(LangFileSuffix[i])) {
            return false;
        }
    }
    return true;
}

PackageLanguageCatalog::PackageLanguageCatalog(
    PackageArchive& archive, MessageBoxes& boxes,
    LanguageDiscoveryObserver* observer)
    : archive_(archive) {
    discover(boxes, observer);
}

PackageLanguageCatalog::~PackageLanguageCatalog() = default;

void PackageLanguageCatalog::discover(MessageBoxes& boxes,
                                      LanguageDiscoveryObserver* observer) {
    const PackageDirectory* directory = archive_.directory();
    if (directory == nullptr) return;
    for (size_t index = 0; index < directory->entries.size(); ++index) {
        const PackageEntry& entry = directory->entries[index];
        if (entry.isNumbered()) continue;
        const char* name = entry.name.c_str();
        if (!isLanguageFileName(name)) continue;

        uint32_t size = 0;
        EntryData bytes(
            archive_.loadEntryAt(static_cast<uint32_t>(index), &size));
        ByteStream stream;
        stream.attachMemory(bytes.get(), size, nullptr);
        // A new document for each entry, destroyed at the end of the pass, so addLanguagesOf must
        // not keep pointers into it.
        std::unique_ptr<XmlDocument> scratch(new (std::nothrow) XmlDocument);
        // Out of memory ends discovery, but the languages already added stay on offer.
        if (!scratch) return;
        int32_t line = 0;
        int32_t code = scratch->load(stream, &line);
        if (code != 0) {
            std::string text = parseErrorText(code, line, name);
            // The caption's one %s is the entry name, filled in as it stands.
            std::string caption = fillTemplate(LangParseErrorCaption, name);
            boxes.notify(caption.c_str(), text.c_str());
            if (observer != nullptr) {
                observer->languageFileRefused(name, text.c_str());
            }
            // A refused file costs only its own languages; the later entries are still tried.
            continue;
        }
        addLanguagesOf(name, *scratch, observer);
    }
}

int PackageLanguageCatalog::loadTranslation(
    const char* name, const XmlElement** translation,
    std::unique_ptr<XmlDocument>* document) {
    int index = findLanguage(name);
    if (index < 0) return TranslationUnknownLanguage;
    // The first half of the pair is the entry name, the second argument to loadEntry receives the
    // byte count.
    uint32_t size = 0;
    EntryData bytes(
        archive_.loadEntry(languages_.pairAt(index)->first.c_str(), &size));
    if (!bytes) return TranslationUnreadable;
    ByteStream stream;
    if (!stream.attachMemory(bytes.get(), size, nullptr)) {
        return TranslationUnreadable;
    }
    // The document only reads the bytes while it loads; they may go after.
    return adoptTranslation(name, stream, translation, document);
}
