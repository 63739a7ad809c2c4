#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteStream.h"
#include "lang/LanguageDiscoveryObserver.h"
#include "package/PackageArchive.h"
#include "package/PackageWriter.h"

using EntryList = std::vector<std::pair<std::string, std::string>>;

// A package built in memory from (name, content) pairs, in that order, and
// opened with the setup's own reader.
class TestPackage {
public:
    explicit TestPackage(const EntryList& entries) {
        PackageWriter writer("lang tests");
        for (const auto& entry : entries) {
            const auto* data =
                reinterpret_cast<const uint8_t*>(entry.second.data());
            PackedData packed;
            PackageWriter::packData(data, entry.second.size(), 6, &packed);
            writer.addNamed(entry.first, std::move(packed));
        }
        writer.build(&bytes_);
        stream_.attachMemory(bytes_.data(), uint32_t(bytes_.size()), nullptr);
        archive_.reset(PackageArchive::openArchive(stream_));
    }

    TestPackage(const TestPackage&) = delete;
    TestPackage& operator=(const TestPackage&) = delete;

    PackageArchive& archive() { return *archive_; }
    bool isOpen() const { return archive_ != nullptr; }

private:
    std::vector<uint8_t> bytes_;
    ByteStream stream_;
    std::unique_ptr<PackageArchive> archive_;
};

// Keeps every box the catalogue would show.
class RecordingBoxes : public MessageBoxes {
public:
    struct Box {
        std::string caption;
        std::string text;
    };
    int show(BoxOwner, const char* text, const char* caption,
             BoxStyle) override {
        boxes.push_back({caption, text});
        return 1;  // IDOK
    }
    std::vector<Box> boxes;
};

// One language file: the entity declaration the carried files use, then one
// translation with `body` inside.
inline std::string languageFile(const std::string& language,
                                const std::string& body) {
    return "<!ENTITY nl \"&#0d;\"!>\r\n<translation>\r\n<language>" + language +
           "</language>\r\n" + body + "</translation>\r\n";
}

inline std::string item(const std::string& key, const std::string& text) {
    return "<item name=\"" + key + "\">" + text + "</item>\r\n";
}
