/*
 * Parses the package's install options and answers questions about them: switches, language,
 * distribution name, planned shortcuts and preference values. Both constructors go through load,
 * which keeps a copy of the bytes, the parsed document and its root element together. The queries
 * start from that root and fall back to off, empty or a default text without it. installLinks and
 * playerPreferences only build lists and write nothing themselves.
 */
#include "settings/InstallOptions.h"

#include <cstring>
#include <new>

#include "core/ByteStream.h"
#include "core/PathJoin.h"
#include "core/TextString.h"
#include "package/PackageArchive.h"
#include "settings/InstallOptionsNames.h"
#include "settings/RegistryNames.h"
#include "xml/AttributeValue.h"
#include "xml/XmlAttribute.h"
#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

#ifndef LYRENTA_REDIRECT_BASE
#error \
    "LYRENTA_REDIRECT_BASE is the build's redirect service (settings/CMakeLists.txt)"
#endif

namespace {

// A link's filename is a name inside the folder it is written to; one that
// reaches into another folder or drive is not written.
bool isPlainFileName(const char* name) {
    // Refuses "..\a.url" and "C:a.url" here, "." and ".." below; "a..b.url" passes. An empty name
    // would pass too, so installLinks tests for that first.
    if (std::strpbrk(name, "\\/:") != nullptr) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// The one-character preferences. A longer value is not one the player can
// read as meant, so it is not written and the worker's value stays.
bool isOneCharacter(const char* value) {
    // The second character is read only when the first is not the NUL: "3" passes, "" and "12" do
    // not.
    return value[0] != '\0' && value[1] == '\0';
}

}  // namespace

InstallOptions::InstallOptions(PackageArchive& archive) {
    uint32_t size = 0;
    // The entry is needed only until load has copied it. Without an entry root_ stays null, which
    // is the state without a document.
    EntryData data(archive.loadEntry(InstallOptionsEntry, &size));
    if (data) load(data.get(), size);
}

InstallOptions::InstallOptions(const uint8_t* data, uint32_t size) {
    if (data != nullptr) load(data, size);
}

// Defined here because destroying the unique_ptr needs the complete XmlDocument, which the header
// only declares. Members go in reverse order, so the document is destroyed before the bytes it
// refers to.
InstallOptions::~InstallOptions() = default;

bool InstallOptions::load(const uint8_t* data, uint32_t size) {
    // The document's stream keeps referring to the bytes it was loaded
    // from, so they live as long as the document.
    bytes_.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (bytes_ == nullptr) return false;
    if (size > 0) std::memcpy(bytes_.get(), data, size);
    document_.reset(new (std::nothrow) XmlDocument());
    ByteStream stream;
    const XmlElement* root = nullptr;
    // Each condition depends on the one before it; a load result of 0 means the document was
    // parsed.
    if (document_ != nullptr &&
        stream.attachMemory(bytes_.get(), size, nullptr) &&
        document_->load(stream, nullptr) == 0)
        root = document_->findChild(OptionsElementRoot, 0);
    if (root == nullptr) {
        // The document goes first because it still refers to the bytes. root_ was not set yet and
        // stays null.
        document_.reset();
        bytes_.reset();
        return false;
    }
    // Points into document_, so it is valid only as long as that document is kept.
    root_ = root;
    return true;
}

const XmlElement* InstallOptions::defaults() const {
    return root_ != nullptr ? root_->findChild(OptionsElementDefaults, 0)
                            : nullptr;
}

bool InstallOptions::isYes(const char* attribute) const {
    const XmlElement* element = defaults();
    if (element == nullptr) return false;
    const XmlAttribute* found = element->findAttribute(attribute);
    // A missing attribute and one without a value both count as off. "YES" switches on; "1" and
    // "true" do not.
    return found != nullptr && !found->value.isNull() &&
           found->value.equalsIgnoreCase(OptionsValueYes);
}

std::string InstallOptions::defaultLanguage() const {
    const XmlElement* element = defaults();
    if (element == nullptr) return std::string();
    return attributeValue(element, OptionsAttrLanguage, "");
}

std::string InstallOptions::distributionName() const {
    if (root_ == nullptr) return OptionsDefaultDistribution;
    return attributeValue(root_, OptionsAttrName, OptionsDefaultDistribution);
}

std::vector<InstallLink> InstallOptions::installLinks(
    const char* directory) const {
    std::vector<InstallLink> links;
    if (root_ == nullptr || directory == nullptr) return links;
    // Walks the InstallLink elements by index until none is found. A link that is skipped does not
    // end the walk.
    for (int i = 0;; ++i) {
        const XmlElement* link = root_->findChild(OptionsElementInstallLink, i);
        if (link == nullptr) break;
        const char* filename = attributeValue(link, OptionsAttrFilename, "");
        const char* href = attributeValue(link, OptionsAttrHref, "");
        const char* category = attributeValue(link, OptionsAttrCategory, "");
        if (filename[0] == '\0' || href[0] == '\0' ||
            !isPlainFileName(filename))
            continue;
        // Callers pass directories without a trailing backslash; one is
        // added whatever the directory ends in.
        InstallLink planned;
        planned.path = directory;
        planned.path += '\\';
        planned.path += filename;
        planned.address = redirectBase();
        planned.address += RedirectScript;
        // With category "news" and href "x" the address ends in
        // "redirect.php3?category=news&url=x"; without a category it ends in
        // "redirect.php3?url=x".
        if (category[0] != '\0') {
            planned.address += RedirectCategory;
            planned.address += category;
            planned.address += RedirectSeparator;
        }
        // Inserted as they stand: the redirect service takes them unencoded.
        planned.address += RedirectUrl;
        planned.address += href;
        // Cut, either would name another file or another site.
        if (planned.path.size() >= InstallLinkCapacity ||
            planned.address.size() >= InstallLinkCapacity)
            continue;
        // Both texts have at most 519 characters here, which leaves one of the 520 bytes for the
        // NUL.
        links.push_back(std::move(planned));
    }
    return links;
}

std::vector<PlayerPreference> InstallOptions::playerPreferences(
    const char* installDir) const {
    // The order matters: the values from Defaults come first and the Settings attributes after
    // them, so a Settings attribute of the same name is stored later and wins.
    std::vector<PlayerPreference> preferences;
    if (root_ == nullptr) return preferences;
    if (const XmlElement* element = defaults()) {
        const char* skin = attributeValue(element, OptionsAttrSkin, "");
        // Without an install directory only the skin is left out, since its path cannot be built;
        // the other values still follow.
        if (skin[0] != '\0' && installDir != nullptr)
            preferences.push_back(
                {RegValueCurrentSkin, joinPath(installDir, skin)});
        const char* windowState =
            attributeValue(element, OptionsAttrWindowState, "");
        if (isOneCharacter(windowState))
            preferences.push_back({RegValueWindowState, windowState});
        const char* vis = attributeValue(element, OptionsAttrVis, "");
        if (isOneCharacter(vis))
            preferences.push_back({RegValueVisNumber, vis});
        // Added whenever there is a Defaults element, even one without attributes, and then at
        // least as "Original".
        preferences.push_back({RegValueDistroVersion, distributionName()});
    }
    if (const XmlElement* settings =
            root_->findChild(OptionsElementSettings, 0)) {
        // Each attribute becomes a preference under its own name. Empty ones are kept, and a null
        // text becomes "" because a std::string cannot be built from null.
        for (int i = 0; i < settings->attributeCount(); ++i) {
            const XmlAttribute* attribute = settings->attributeAt(i);
            const char* value = attribute->value.c_str();
            preferences.push_back(
                {attribute->name.c_str(), value != nullptr ? value : ""});
        }
    }
    return preferences;
}

const char* InstallOptions::redirectBase() {
    return LYRENTA_REDIRECT_BASE;
}

bool optionIsYes(const InstallOptions* options, const char* attribute) {
    // The null test lets callers ask without having loaded any options.
    return options != nullptr && options->isYes(attribute);
}
