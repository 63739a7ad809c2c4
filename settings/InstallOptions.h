#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

class ChangeRecorder;
class MessageBoxes;
class PackageArchive;
class RecordedKey;
class XmlDocument;
class XmlElement;

// Paths and addresses of an internet shortcut fit buffers of this many
// bytes, the NUL included; a longer one is not written.
constexpr size_t InstallLinkCapacity = 520;

// One internet shortcut that createInstallLinks writes.
struct InstallLink {
    std::string path;     // directory, "\", filename
    std::string address;  // redirectBase, "redirect.php3?", parameters
};

// One preference value writePlayerPreferences stores: REG_SZ, `text` and
// its terminating NUL.
struct PlayerPreference {
    std::string name;
    std::string text;
};

// What writeInternetShortcut shows when the shortcut object refuses the
// address: a box without owner with an OK button. The caller passes the
// catalogue's texts ("installer/errors/set_path", "installer/errors/
// misc_title"); without boxes nothing is shown.
struct ShortcutNotice {
    MessageBoxes* boxes = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
};

// The install options document of the package ("/res/installoptions.xml"),
// read once at start-up and asked for the rest of the run. Without a
// document (missing, unparsable, no InstallOptions element) every option is
// off, every text empty, and the writers do nothing.
class InstallOptions {
public:
    explicit InstallOptions(PackageArchive& archive);
    // The document's bytes themselves (copied), for tools and tests that
    // have no package.
    InstallOptions(const uint8_t* data, uint32_t size);
    virtual ~InstallOptions();
    InstallOptions(const InstallOptions&) = delete;
    InstallOptions& operator=(const InstallOptions&) = delete;

    bool hasDocument() const { return root_ != nullptr; }
    // The InstallOptions element, or null.
    const XmlElement* root() const { return root_; }

    // Whether the Defaults attribute equals "yes" without regard to case.
    bool isYes(const char* attribute) const;
    // Defaults' language; empty when it or the document is absent.
    std::string defaultLanguage() const;
    // The name attribute, or "Original" when missing or empty.
    std::string distributionName() const;

    // The shortcuts createInstallLinks writes into `directory`, in document
    // order. Links that could not be written as meant are left out: without
    // filename or href, a filename that names another folder, or a path or
    // address that does not fit InstallLinkCapacity.
    std::vector<InstallLink> installLinks(const char* directory) const;
    // The values writePlayerPreferences stores, in the order it stores them.
    std::vector<PlayerPreference> playerPreferences(
        const char* installDir) const;

#ifdef _WIN32
    // One internet shortcut per InstallLink into `directory`; failures are
    // passed over. Each one saved goes to `recorder` (may be null) as a link.
    void createInstallLinks(const char* directory, const ShortcutNotice& notice,
                            ChangeRecorder* recorder = nullptr) const;
    // The preference values into `key` (the player's preferences key, after
    // the worker's own values, which these replace). Failures are ignored.
    // Each value is recorded through the key's recorder.
    void writePlayerPreferences(const RecordedKey& key,
                                const char* installDir) const;
    // A ".url" file at `path` pointing at `address`, through the shell's
    // Internet Shortcut object. Answers the result of the save, or of the
    // first COM call that failed; a refused address is reported by `notice`
    // and the file saved without it. The saved file goes to `recorder` (may
    // be null) as a link.
    static HRESULT writeInternetShortcut(const char* address, const char* path,
                                         const ShortcutNotice& notice,
                                         ChangeRecorder* recorder = nullptr);
#endif

    // The build's redirect service, scheme and host ending in "/".
    static const char* redirectBase();

private:
    bool load(const uint8_t* data, uint32_t size);
    const XmlElement* defaults() const;

    std::unique_ptr<uint8_t[]> bytes_;
    std::unique_ptr<XmlDocument> document_;
    const XmlElement* root_ = nullptr;
};

// Whether `options` switch `attribute` on; off without options.
bool optionIsYes(const InstallOptions* options, const char* attribute);
