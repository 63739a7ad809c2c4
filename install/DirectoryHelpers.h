#pragma once

#include <cstddef>

// The file-system helpers that the destination page and the installation
// share: whether a folder exists, creating a folder path level by level and
// removing again exactly the levels that were created. Win32 only.

// Results of createDirectoryPath.
enum CreateDirectoryPathResult : int {
    DirectoryPathCreated = 1,
    DirectoryPathExists = 0,
    // No level of the path, up to its first one, exists: a relative name, a
    // drive that is not there.
    DirectoryPathNoAncestor = -1,
    // A level could not be created; the levels created before it stay.
    DirectoryPathCreateFailed = -2,
};

// Results of removeCreatedDirectories.
enum RemoveCreatedDirectoriesResult : int {
    CreatedDirectoriesRemoved = 1,
    CreatedDirectoriesRemoveFailed = -1,
};

// Whether a search for "*" inside the path finds anything ("\" inserted
// when the path is not empty and does not end with one). A file, or a
// missing folder, answers false.
bool directoryExists(const char* path);

// Creates the missing levels of `path` from left to right. Only prefixes
// that end in "\" are tested for existence, so a path without a trailing
// "\" whose last level already exists tries to create that level, fails and
// answers DirectoryPathCreateFailed; callers that only need the folder to
// exist ignore the result. When levels are to be created, `firstCreated`
// (if given) receives the position in the path where the first of them
// starts.
int createDirectoryPath(const char* path, size_t* firstCreated);

// Removes `path` and then each parent level above it, stopping after the
// level that starts at `firstCreated` (a position from createDirectoryPath).
// At the first level that cannot be removed the result is
// CreatedDirectoriesRemoveFailed; the levels below it are already gone.
int removeCreatedDirectories(const char* path, size_t firstCreated);
