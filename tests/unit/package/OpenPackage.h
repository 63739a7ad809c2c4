#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ByteStream.h"
#include "package/PackageArchive.h"
#include "tests/unit/package/TestPackages.h"

// Package bytes in memory, a memory stream over them standing at `origin`,
// and the archive opened there (null when the open failed).
struct OpenPackage {
    explicit OpenPackage(testpkg::Bytes content, uint32_t origin = 0)
        : bytes(std::move(content)) {
        stream.attachMemory(bytes.data(), uint32_t(bytes.size()), nullptr);
        stream.seek(int32_t(origin), SeekBegin);
        archive.reset(PackageArchive::openArchive(stream));
    }

    // The loaded bytes as text, or nothing when the load gives null.
    std::optional<std::string> load(const char* name) {
        uint32_t size = 0xDEADu;
        EntryData data(archive->loadEntry(name, &size));
        if (!data) return std::nullopt;
        return testpkg::textOf(data.get(), size);
    }
    std::optional<std::string> loadAt(uint32_t index) {
        uint32_t size = 0xDEADu;
        EntryData data(archive->loadEntryAt(index, &size));
        if (!data) return std::nullopt;
        return testpkg::textOf(data.get(), size);
    }

    testpkg::Bytes bytes;
    ByteStream stream;
    std::unique_ptr<PackageArchive> archive;
};
