#pragma once

#include <cstddef>
#include <cstdint>

struct InstallServices;
class InstallRecordFile;
class LanguageCatalog;
class PackageArchive;
class SharedFlag;
class TargetFiles;

// Told about each installed file: its target path, how much of it is
// written (0, 50, 100), its index (from 1) and the number of payload
// entries.
using ExtractProgress = void (*)(const char* targetPath, int percent,
                                 int fileIndex, int fileCount);

// Results of extractPayload.
enum ExtractResult : int {
    ExtractDone = 0,
    ExtractCreateFailed = -1,  // a target cannot be created (or replaced)
    ExtractWriteFailed = -2,   // a target is not written completely
    ExtractEntryDamaged = -3,  // an entry cannot be loaded or inflated
    ExtractCancelled = -4,     // stopped on request before an entry
};

// Writes every "/files/" entry of the package below `targetDirectory`, the
// shared system library into the system directory (by its version; see
// PayloadExtraction.cpp). `progress` may be null. On a failure the failing
// target path (or the link on its way) is copied into `failedPath` (cut to
// `failedPathSize`) and extraction stops; files written before stay, the
// failing one is removed and what it replaced put back. The overwrite
// question for a read-only target takes its texts from `catalog` and is
// shown through the services' boxes; the shared library's place comes from
// their folders, the cause of a failure goes to their trace. Each file
// written, each folder created below the target directory and each raise
// of the shared library's count goes to `record` (may be null) as it
// happens. Targets are created through `files` (may be null: a set of the
// call's own, whose earlier files are discarded at its end; see
// TargetFiles). A `stop` set (from another thread) ends the extraction
// before its next entry with ExtractCancelled.
int extractPayload(const InstallServices& services, PackageArchive& package,
                   const LanguageCatalog* catalog, const char* targetDirectory,
                   ExtractProgress progress, char* failedPath,
                   size_t failedPathSize, InstallRecordFile* record = nullptr,
                   TargetFiles* files = nullptr,
                   const SharedFlag* stop = nullptr);

// The bytes extractPayload writes below the target directory: every
// "/files/" entry at its unpacked size, the shared system library (the
// system's file) and names it passes over not counted.
uint64_t payloadSize(const PackageArchive& package);
