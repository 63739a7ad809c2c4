#include "install/PayloadExtraction.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/ChangeRecorder.h"
#include "core/Handles.h"
#include "core/DebugTrace.h"
#include "core/MessageBoxes.h"
#include "core/PathJoin.h"
#include "core/Thread.h"
#include "install/DirectoryHelpers.h"
#include "install/EntryPrefetch.h"
#include "install/FileHelpers.h"
#include "install/InstallFolders.h"
#include "install/InstallRecordFile.h"
#include "install/InstallServices.h"
#include "install/InstallText.h"
#include "install/PayloadNames.h"
#include "install/TargetFiles.h"
#include "lang/Keys.h"
#include "lang/TextTemplate.h"
#include "package/EntryName.h"
#include "package/PackageArchive.h"

namespace {

// Bytes the entries loaded ahead may hold beyond one largest entry, and
// the size below which an entry inflates faster than a helper hands it
// over.
constexpr uint64_t PrefetchSlack = 1u << 20;
constexpr uint64_t PrefetchFrom = 64u << 10;
constexpr unsigned MaxPrefetchHelpers = 3;

unsigned prefetchHelpers() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const unsigned others =
        system.dwNumberOfProcessors > 1 ? system.dwNumberOfProcessors - 1 : 0;
    return std::min(others, MaxPrefetchHelpers);
}

bool isPayload(const PackageEntry& entry) {
    return !entry.isNumbered() &&
           entry.name.compare(0, PayloadPrefixLength, PayloadPrefix) == 0;
}

bool isSharedSystemLibrary(const PackageEntry& entry) {
    return entryname::foldCase(entry.name) == SharedSystemLibraryEntry;
}

void replaceSlashes(std::string* path) {
    std::replace(path->begin(), path->end(), '/', '\\');
}

// Raises the count and records it with whether the count was there before.
void raiseSharedCount(const std::string& target, InstallRecordFile* record) {
    bool counted = sharedDllReferenceExists(target.c_str());
    if (addSharedDllReference(target.c_str()) == 0 && record != nullptr)
        record->sharedLibraryRaised(target, counted);
}

bool askToOverwrite(const InstallServices& services,
                    const LanguageCatalog* catalog, const std::string& target) {
    std::string question = fillTemplate(
        catalogText(catalog, KeyOverwriteReadOnlyQuery), target.c_str());
    return services.boxes->show(nullptr, question.c_str(),
                                catalogText(catalog, KeyInstallerCaption),
                                MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The user sees one box for a locked file, a folder in the way, a refused
// access or a declined overwrite: the debugger hears which it was.
void traceFailure(const InstallServices& services, const char* what,
                  const std::string& target, DWORD error) {
    std::string line = "extraction: ";
    line += what;
    line += ' ';
    line += target;
    line += " (error ";
    line += std::to_string(error);
    line += ')';
    debugTrace(services.trace, line);
}

enum class OpenOutcome { Opened, PassedOver, Failed };

// The system directory's copy of the shared library: replaced in place
// (it is the system's file, outside the destination), passed over when it
// cannot be.
OpenOutcome openSystemTarget(ByteStream& file, const std::string& target) {
    return file.openFile(target.c_str(), StreamFlagsExtract)
               ? OpenOutcome::Opened
               : OpenOutcome::PassedOver;
}

// A target below the destination, created new (TargetFiles). A read-only
// one is replaced only when the user says so.
OpenOutcome openTarget(const InstallServices& services, TargetFiles& files,
                       const std::string& target,
                       const LanguageCatalog* catalog, KernelHandle* file,
                       bool* existed) {
    bool replaceReadOnly = false;
    for (;;) {
        switch (files.create(target, replaceReadOnly, file, existed)) {
        case TargetFiles::Created: return OpenOutcome::Opened;
        case TargetFiles::Failed:
            traceFailure(services, "cannot create", target, GetLastError());
            return OpenOutcome::Failed;
        case TargetFiles::Exists:
            if (!askToOverwrite(services, catalog, target)) {
                traceFailure(services, "overwrite declined for read-only",
                             target, ERROR_ACCESS_DENIED);
                return OpenOutcome::Failed;
            }
            replaceReadOnly = true;
            break;
        }
    }
}

bool writeAll(HANDLE file, const uint8_t* data, uint32_t size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

class Extraction {
public:
    Extraction(const InstallServices& services, PackageArchive& package,
               const LanguageCatalog* catalog, ExtractProgress progress,
               InstallRecordFile* record, TargetFiles& files,
               const SharedFlag* stop)
        : services_(services),
          stop_(stop),
          package_(package),
          catalog_(catalog),
          progress_(progress),
          record_(record),
          files_(files) {}

    int run(const std::string& directory, std::string* failedTarget) {
        const PackageDirectory* listing = package_.directory();
        if (listing == nullptr) return ExtractDone;
        std::vector<uint32_t> order;
        uint64_t largest = 0;
        for (size_t i = 0; i < listing->entries.size(); ++i) {
            const PackageEntry& entry = listing->entries[i];
            if (!isPayload(entry)) continue;
            order.push_back(static_cast<uint32_t>(i));
            largest = std::max<uint64_t>(largest, entry.isCompressed()
                                                      ? entry.unpackedSize
                                                      : entry.storedSize);
        }
        fileCount_ = static_cast<int>(order.size());
        // Inflating is most of the time of large payloads: the next entries
        // inflate on other processors while this thread writes in order.
        // Loaded ahead they hold at most one largest entry and 1 MB more,
        // so that the peak stays near two largest entries.
        EntryPrefetch prefetch(package_, order, largest + PrefetchSlack,
                               PrefetchFrom, prefetchHelpers());
        prefetch_ = &prefetch;
        int result = ExtractDone;
        for (size_t position = 0; position < order.size(); ++position) {
            if (stop_ != nullptr && stop_->isSet()) {
                result = ExtractCancelled;
                break;
            }
            result = extractEntry(position, listing->entries[order[position]],
                                  directory, failedTarget);
            if (result != ExtractDone) break;
        }
        prefetch_ = nullptr;
        return result;
    }

private:
    void report(const std::string& target, int percent) const {
        if (progress_ != nullptr)
            progress_(target.c_str(), percent, fileIndex_, fileCount_);
    }

    // The shared system library, into the system directory by its version.
    int extractSystemLibrary(size_t position, const std::string& target) {
        if (isModuleVersionAtLeast(target.c_str(),
                                   SharedSystemLibraryMinimumLow,
                                   SharedSystemLibraryMinimumHigh)) {
            // A copy as new or newer stays; it gains one more user.
            raiseSharedCount(target, record_);
            return ExtractDone;
        }
        report(target, 0);
        uint32_t size = 0;
        EntryData data(prefetch_->take(position, &size));
        if (!data) return ExtractDone;
        ByteStream file;
        if (openSystemTarget(file, target) != OpenOutcome::Opened)
            return ExtractDone;
        uint32_t written = 0;
        file.write(data.get(), size, &written);
        // The system directory's copy is the system's: only its count is
        // the installation's.
        raiseSharedCount(target, record_);
        report(target, 100);
        return ExtractDone;
    }

    // The folder of `target`, made ready once: the files of one folder cost
    // one check of it, in whatever order the package lists them. A folder
    // that cannot be made is asked about again by its next file (its open
    // fails and says so). Answers the level that is a link, or empty.
    std::string prepareFolderOf(const std::string& target) {
        const size_t cut = target.rfind('\\');
        if (cut == std::string::npos) return std::string();
        std::string folder = target.substr(0, cut);
        const auto place = std::lower_bound(readyFolders_.begin(),
                                            readyFolders_.end(), folder);
        if (place != readyFolders_.end() && *place == folder)
            return std::string();
        std::string link;
        if (files_.prepareFolder(folder, &link) == TargetFiles::FolderReady)
            readyFolders_.insert(place, std::move(folder));
        return link;
    }

    int extractEntry(size_t position, const PackageEntry& entry,
                     const std::string& directory, std::string* failedTarget) {
        std::string target;
        if (isSharedSystemLibrary(entry)) {
            if (!services_.folders->sharedSystemLibraryPath(&target))
                return ExtractDone;
            replaceSlashes(&target);
            return extractSystemLibrary(position, target);
        }
        ++fileIndex_;
        // A name that would leave the destination, name a device or change
        // on the disk is passed over like an entry that cannot be loaded:
        // nothing of it reaches the disk.
        if (entryname::pathFault(entry.name) != nullptr) return ExtractDone;
        target = joinPath(directory, entry.name.substr(PayloadPrefixLength));
        replaceSlashes(&target);
        const std::string link = prepareFolderOf(target);
        if (!link.empty()) {
            traceFailure(services_, "link on the way:", link, 0);
            *failedTarget = link;
            return ExtractCreateFailed;
        }
        report(target, 0);

        uint32_t size = 0;
        EntryData data(prefetch_->take(position, &size));
        if (!data) {
            // A damaged stream or a size beyond the data, in a package whose
            // checksum holds: the file would be missing from an
            // installation that says it is complete.
            traceFailure(services_, "damaged entry for", target, 0);
            *failedTarget = target;
            return ExtractEntryDamaged;
        }

        KernelHandle file;
        bool existed = false;
        if (openTarget(services_, files_, target, catalog_, &file, &existed) !=
            OpenOutcome::Opened) {
            *failedTarget = target;
            return ExtractCreateFailed;
        }
        // Two halves, so that the file's bar moves to 50 and then to 100;
        // without a bar to move, one write.
        const uint32_t half = progress_ != nullptr ? size / 2 : 0;
        const uint32_t parts[2] = {half, size - half};
        const uint8_t* next = data.get();
        for (int part = progress_ != nullptr ? 0 : 1; part < 2; ++part) {
            if (!writeAll(file.get(), next, parts[part])) {
                traceFailure(services_, "short write to", target,
                             GetLastError());
                // Never left half-written: the next run would take it for
                // a file that was there before.
                files_.abandon(&file, target);
                *failedTarget = target;
                return ExtractWriteFailed;
            }
            next += parts[part];
            if (part == 0) report(target, 50);
        }
        files_.finish(&file, target, existed);
        report(target, 100);
        return ExtractDone;
    }

    const InstallServices& services_;
    const SharedFlag* stop_;
    PackageArchive& package_;
    const LanguageCatalog* catalog_;
    ExtractProgress progress_;
    InstallRecordFile* record_;
    TargetFiles& files_;
    EntryPrefetch* prefetch_ = nullptr;
    int fileCount_ = 0;
    int fileIndex_ = 0;
    // Folders made ready so far, sorted.
    std::vector<std::string> readyFolders_;
};

void copyFailedPath(const std::string& target, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    size_t length = std::min(target.size(), size - 1);
    std::memcpy(buffer, target.data(), length);
    buffer[length] = '\0';
}

}  // namespace

int extractPayload(const InstallServices& services, PackageArchive& package,
                   const LanguageCatalog* catalog, const char* targetDirectory,
                   ExtractProgress progress, char* failedPath,
                   size_t failedPathSize, InstallRecordFile* record,
                   TargetFiles* files, const SharedFlag* stop) {
    std::string directory = targetDirectory != nullptr ? targetDirectory : "";
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    std::unique_ptr<TargetFiles> own;
    if (files == nullptr) {
        own.reset(new (std::nothrow) TargetFiles(directory, record));
        if (!own) return ExtractCreateFailed;
        files = own.get();
    }
    std::string failedTarget;
    int result =
        Extraction(services, package, catalog, progress, record, *files, stop)
            .run(directory, &failedTarget);
    if (result != ExtractDone)
        copyFailedPath(failedTarget, failedPath, failedPathSize);
    return result;
}

uint64_t payloadSize(const PackageArchive& package) {
    const PackageDirectory* listing = package.directory();
    if (listing == nullptr) return 0;
    uint64_t total = 0;
    for (const PackageEntry& entry : listing->entries)
        if (isPayload(entry) && !isSharedSystemLibrary(entry) &&
            entryname::pathFault(entry.name) == nullptr)
            // An entry kept as it is gives its stored size as its own.
            total +=
                entry.isCompressed() ? entry.unpackedSize : entry.storedSize;
    return total;
}
