#include "install/TargetFiles.h"

#include <algorithm>
#include <cstdio>

#include "core/ChangeRecorder.h"
#include "core/DeleteTree.h"
#include "install/DirectoryHelpers.h"

namespace {

// The run's folder for earlier files: "lya" and five hex digits, new.
constexpr char AsidePrefix[] = "lya";
constexpr int AsideAttempts = 64;

HANDLE createNew(const std::string& path) {
    // CREATE_NEW creates only where nothing is, a dangling link included:
    // it never opens an existing file, so it never writes through a link.
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool somethingIsThere(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

}  // namespace

TargetFiles::TargetFiles(const std::string& directory, ChangeRecorder* recorder)
    : directory_(directory), recorder_(recorder) {}

TargetFiles::~TargetFiles() {
    discardAside();
}

TargetFiles::Outcome TargetFiles::create(const std::string& path,
                                         bool replaceReadOnly,
                                         KernelHandle* file, bool* existed) {
    *existed = false;
    file->reset(createNew(path));
    if (*file) return Created;
    if (!somethingIsThere(GetLastError())) return Failed;
    *existed = true;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A real folder in the way is somebody's: it is not moved. (A link to
    // a folder is moved aside as a link.)
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Failed;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) && !replaceReadOnly) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Exists;
    }
    if (leadsElsewhere(path)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return Failed;
    }
    if (!moveAside(path)) return Failed;
    file->reset(createNew(path));
    if (*file) return Created;
    // Something came in between: what was there goes back.
    const DWORD error = GetLastError();
    abandon(file, path);
    SetLastError(error);
    return Failed;
}

void TargetFiles::finish(KernelHandle* file, const std::string& path,
                         bool existed) {
    uint64_t size = 0, time = 0;
    const bool stamped = handleStamp(file->get(), &size, &time);
    if (stamped) {
        // Held at the time read: closing the handle never moves it, so the
        // uninstaller finds the file as recorded.
        FILETIME held;
        held.dwLowDateTime = DWORD(time);
        held.dwHighDateTime = DWORD(time >> 32);
        SetFileTime(file->get(), nullptr, nullptr, &held);
    }
    file->reset();
    if (stamped && recorder_ != nullptr)
        recorder_->fileWritten(path, existed, size, time);
}

void TargetFiles::abandon(KernelHandle* file, const std::string& path) {
    if (*file) {
        file->reset();
        DeleteFileA(path.c_str());
    }
    for (auto it = aside_.begin(); it != aside_.end(); ++it) {
        if (it->first != path) continue;
        if (MoveFileExA(it->second.c_str(), path.c_str(), 0)) aside_.erase(it);
        return;
    }
}

bool TargetFiles::putBack(const std::string& path) {
    // Through a handle checked below the destination: a folder on the way
    // swapped for a link since the file was written leads nowhere.
    const int removed = removeEntryBelow(directory_, path, EntryKind::File);
    if (removed != EntryRemoved && removed != EntryMissing) return false;
    for (auto it = aside_.begin(); it != aside_.end(); ++it) {
        if (it->first != path) continue;
        if (!MoveFileExA(it->second.c_str(), path.c_str(), 0)) return false;
        aside_.erase(it);
        return true;
    }
    return true;
}

TargetFiles::FolderOutcome TargetFiles::prepareFolder(const std::string& folder,
                                                      std::string* link) {
    link->clear();
    const bool below = folder.size() > directory_.size() &&
                       folder.compare(0, directory_.size(), directory_) == 0;
    if (below) {
        *link = linkOnTheWay(folder);
        if (!link->empty()) return FolderThroughLink;
    }
    // With its separator the folder itself is checked first: one that is
    // there (a reinstallation) answers "exists" at once.
    size_t first = 0;
    const int made = createDirectoryPath((folder + '\\').c_str(), &first);
    if (made < 0) return FolderMissing;
    // The directory itself, and the levels above it, are not the
    // installation's to remove.
    if (made == DirectoryPathCreated && below)
        recordFoldersCreated(recorder_, folder,
                             std::max(first, directory_.size()));
    return FolderReady;
}

std::string TargetFiles::linkOnTheWay(const std::string& folder) const {
    if (folder.size() <= directory_.size()) return std::string();
    for (size_t end = directory_.size(); end <= folder.size();) {
        end = folder.find('\\', end + 1);
        if (end == std::string::npos) end = folder.size();
        const std::string level = folder.substr(0, end);
        const DWORD attributes = GetFileAttributesA(level.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return std::string();
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return level;
        if (end == folder.size()) break;
    }
    return std::string();
}

std::string TargetFiles::finalPath(const std::string& path) const {
    KernelHandle item(CreateFileA(
        path.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!item) return std::string();
    char buffer[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleA(
        item.get(), buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof buffer) return std::string();
    return std::string(buffer, length);
}

bool TargetFiles::leadsElsewhere(const std::string& path) {
    // A link, marked as one or not (Wine shows a file link as a plain
    // file), is told by where the name really leads: not to this name in
    // this folder.
    const size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return true;
    if (finalFolder_.first.compare(0, std::string::npos, path, 0, cut) != 0) {
        finalFolder_.first.assign(path, 0, cut);
        finalFolder_.second = finalPath(finalFolder_.first);
    }
    std::string expected = finalFolder_.second;
    expected.append(path, cut, std::string::npos);
    const std::string actual = finalPath(path);
    return finalFolder_.second.empty() || actual.empty() ||
           lstrcmpiA(expected.c_str(), actual.c_str()) != 0;
}

bool TargetFiles::makeAsideFolder() {
    if (!asideFolder_.empty()) return true;
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 12);
    for (int attempt = 0; attempt < AsideAttempts; ++attempt) {
        char name[16];
        std::snprintf(
            name, sizeof name, "%s%05lx", AsidePrefix,
            static_cast<unsigned long>((seed + attempt * 7919u) & 0xFFFFFu));
        const std::string folder = directory_ + name;
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            asideFolder_ = folder;
            if (recorder_ != nullptr) recorder_->folderCreated(folder);
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool TargetFiles::moveAside(const std::string& path) {
    if (!makeAsideFolder()) return false;
    std::string aside = asideFolder_;
    aside += '\\';
    aside += std::to_string(aside_.size());
    // A rename moves the name itself: a link stays a link, its target is
    // not touched.
    if (!MoveFileExA(path.c_str(), aside.c_str(), 0)) return false;
    aside_.emplace_back(path, aside);
    return true;
}

void TargetFiles::discardAside() {
    for (const auto& moved : aside_) {
        const char* aside = moved.second.c_str();
        if (DeleteFileA(aside) || GetLastError() != ERROR_ACCESS_DENIED)
            continue;
        // A read-only earlier file. (A link is deleted as a link above,
        // whatever its target: the attribute is never set through it.)
        SetFileAttributesA(aside, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(aside);
    }
    aside_.clear();
    if (!asideFolder_.empty()) RemoveDirectoryA(asideFolder_.c_str());
    asideFolder_.clear();
}
