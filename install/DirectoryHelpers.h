#pragma once

#include <cstddef>
#include <string>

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

// Whether the path names a folder (a drive's root included, even an empty
// one, where a search for "*" finds nothing). A file, a missing folder or
// an empty path answers false.
bool directoryExists(const char* path);

// Results of canonicalDestination.
enum DestinationRuleResult : int {
    DestinationAccepted = 0,
    // Empty, relative or drive-relative ("Lyrenta", "C:Apps", "\Apps"):
    // the folder would depend on where the setup happens to run.
    DestinationNotFull = -1,
    DestinationIsRoot = -2,   // a drive's root or a share's
    DestinationTooLong = -3,  // its full form does not fit installDir
    DestinationInvalid = -4,  // a device, a character no name may hold
};

// The one rule for an installation folder, for "/D=" and the destination
// page alike: the folder as the installation records it and the
// uninstaller finds it again. "/" is read as "\", a "\\?\" prefix is
// taken off, "." and ".." levels are resolved, the dots and spaces the
// system drops at the end of a level are dropped, and no "\" ends it:
// "C:/App/Sub", "\\?\C:\App", "C:\x\..\App." all give "C:\App..." as
// the folder really is named. `canonical` is set only on acceptance.
int canonicalDestination(const char* typed, std::string* canonical);

// The full form of any path (a file that may not exist yet): what
// canonicalDestination does to a folder, without its refusals; empty when
// the path has no full form.
std::string fullPathOf(const std::string& path);

// Whether `path` is `folder` or lies below it; both in their full forms.
bool isSameOrBelow(const std::string& path, const std::string& folder);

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
