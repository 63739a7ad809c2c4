#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Handles.h"

class ChangeRecorder;

// How the installation creates each of its files below the destination.
//
// One call creates the file new; it also tells whether anything was there,
// so a file costs one lookup of its name. When something is there (an
// earlier file, or a link planted to a file elsewhere) it is moved aside,
// as itself, into a folder of this run's own, and the file is created new
// in its place: nothing is ever written through a link, and the earlier
// bytes are kept until the run ends. A file link in a target's place (the
// name leads to a file elsewhere), and a folder below the destination that
// is a link or junction, are refused, never gone through.
//
// The file is recorded (whether something was there, its size and time
// from the handle that wrote it) when it is finished; a file that fails
// part-way is removed and the earlier one put back before the failure is
// reported, so no half-written file is ever left or recorded.
class TargetFiles {
public:
    // `directory` ends in "\"; `recorder` may be null.
    TargetFiles(const std::string& directory, ChangeRecorder* recorder);
    // Deletes what was moved aside (see discardAside).
    virtual ~TargetFiles();
    TargetFiles(const TargetFiles&) = delete;
    TargetFiles& operator=(const TargetFiles&) = delete;

    enum Outcome {
        Created,
        Exists,  // something is there and it is read-only: ask first
        Failed,  // GetLastError() tells why
    };

    // Creates `path` new, moving aside what is there unless it is
    // read-only and `replaceReadOnly` is false. `existed` receives whether
    // something was there. (Virtual: a test hands back a file whose writes
    // fail, as on a full disk.)
    virtual Outcome create(const std::string& path, bool replaceReadOnly,
                           KernelHandle* file, bool* existed);
    // The file is written whole: records it and closes it.
    void finish(KernelHandle* file, const std::string& path, bool existed);
    // Its write failed: it goes, and what was there comes back.
    void abandon(KernelHandle* file, const std::string& path);

    enum FolderOutcome {
        FolderReady,
        FolderMissing,      // it cannot be made: the files' creates fail
        FolderThroughLink,  // a level below the directory is a link
    };

    // Makes `folder` (the directory itself or a folder below it) and the
    // levels above it that are missing; each level made below the
    // directory is recorded. A level below the directory that is a link
    // or junction is refused and named in `link`: nothing is made through
    // it. The extraction asks once for each folder (virtual: a test counts
    // the asks).
    virtual FolderOutcome prepareFolder(const std::string& folder,
                                        std::string* link);

    // Rollback of a finished file: it goes, and what it replaced (if this
    // run moved something aside for it) comes back. False when it stays.
    bool putBack(const std::string& path);

    // The earlier files moved aside, deleted with their folder (the run
    // went through). Files still in use stay.
    void discardAside();

private:
    // The first level of `folder` below the directory that is a link or
    // junction, or empty. `folder` lies below the directory.
    std::string linkOnTheWay(const std::string& folder) const;
    bool moveAside(const std::string& path);
    // Whether the name leads to a file elsewhere through a link; such a
    // target is refused, never moved or written.
    bool leadsElsewhere(const std::string& path);
    std::string finalPath(const std::string& path) const;
    bool makeAsideFolder();

    std::string directory_;
    ChangeRecorder* recorder_;
    std::string asideFolder_;
    // The last folder asked about and where it really lies.
    std::pair<std::string, std::string> finalFolder_;
    // Target and where its earlier file lies now.
    std::vector<std::pair<std::string, std::string>> aside_;
};
