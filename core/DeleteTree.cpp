#include "core/DeleteTree.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/Handles.h"

namespace {

// A path as the ANSI file functions take it (at most MAX_PATH characters),
// kept without a trailing "\" unless it is a drive's root. Plain buffers:
// the tree delete is part of the size-bound setup.
struct Path {
    char text[MAX_PATH];
    size_t length = 0;

    bool set(const char* from, size_t size) {
        while (size > 1 && from[size - 1] == '\\' && from[size - 2] != ':')
            --size;
        if (size == 0 || size >= MAX_PATH) return false;
        std::memcpy(text, from, size);
        text[length = size] = '\0';
        return true;
    }
    // `name` as the next level: one "\" between, none doubled.
    bool append(const char* name, size_t size) {
        const bool separator = length > 0 && text[length - 1] != '\\';
        if (length + separator + size >= MAX_PATH) return false;
        if (separator) text[length++] = '\\';
        std::memcpy(text + length, name, size);
        text[length += size] = '\0';
        return true;
    }
};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII case folded, for comparing what the system names a handle with
// what was asked for. A name differing only in another script's case
// compares unequal, which keeps the entry: the safe side.
bool sameIgnoringCase(const char* a, const char* b, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The name the system keeps for what a handle holds: the volume's device
// and the path on it ("\Device\HarddiskVolume2\Program Files\...";
// "\??\C:\..." under Wine), without a trailing "\". It names what was
// really opened: a link on the way shows as the place it led to, and Wine,
// which opens the target of a link at the end whatever the flags ask, names
// that target here, which is how a link shows there. The device rather
// than a drive letter: a letter would make the system ask the volume
// manager for the volume's letter once for every entry.
struct SystemName {
    static constexpr size_t Capacity = MAX_PATH + 64;  // room for the device
    WCHAR text[Capacity];
    size_t length = 0;

    // `name` (in the program's code page) as the next level.
    bool append(const char* name, size_t size) {
        if (length + 1 >= Capacity) return false;
        const int added =
            MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, int(size),
                                text + length + 1, int(Capacity - length - 1));
        if (added <= 0) return false;
        text[length] = L'\\';
        length += 1 + size_t(added);
        return true;
    }
};

bool sameName(const SystemName& a, const SystemName& b) {
    if (a.length != b.length) return false;
    for (size_t i = 0; i < a.length; ++i) {
        const WCHAR x = a.text[i], y = b.text[i];
        if (x != y && (x > 0x7f || y > 0x7f ||
                       lowerAscii(char(x)) != lowerAscii(char(y))))
            return false;
    }
    return true;
}

bool systemNameOf(HANDLE handle, SystemName* name) {
    alignas(8) char buffer[sizeof(OBJECT_NAME_INFORMATION) + sizeof name->text];
    ULONG size = 0;
    if (NtQueryObject(handle, ObjectNameInformation, buffer, sizeof buffer,
                      &size) < 0)
        return false;
    const UNICODE_STRING& found =
        reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer)->Name;
    size_t length = found.Length / sizeof(WCHAR);
    while (length > 0 && found.Buffer[length - 1] == L'\\') --length;
    if (length == 0 || length >= SystemName::Capacity) return false;
    std::memcpy(name->text, found.Buffer, length * sizeof(WCHAR));
    name->length = length;
    return true;
}

// Lists one name of a folder through the folder's own handle; the system
// reads the folder the handle holds, whatever its path names by now.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(
    HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
    PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length,
    FILE_INFORMATION_CLASS infoClass, BOOLEAN singleEntry,
    PUNICODE_STRING fileName, BOOLEAN restartScan);

// The file id of an open handle, as a folder's listing gives it.
extern "C" NTSTATUS NTAPI
NtQueryInformationFile(HANDLE file, PIO_STATUS_BLOCK ioStatus, PVOID buffer,
                       ULONG length, FILE_INFORMATION_CLASS infoClass);
constexpr int FileInternalInformationClass = 6;
struct FileInternalInformationRecord {
    LARGE_INTEGER indexNumber;
};

constexpr NTSTATUS StatusNoSuchFile = NTSTATUS(0xC000000FL);
constexpr NTSTATUS StatusNoMoreFiles = NTSTATUS(0x80000006L);

// An entry as the folder holding it lists it: its file id and attributes,
// and its name in the program's code page.
struct Identity {
    uint64_t fileId = 0;
    DWORD attributes = 0;
    char name[MAX_PATH];
    size_t nameLength = 0;
};

bool isLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// DELETE is asked only of the entry to remove; FILE_LIST_DIRECTORY of a
// folder listed through its handle.
constexpr DWORD LevelAccess =
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD RemoveAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// The entry itself, never what a link at it leads to.
HANDLE openEntry(const Path& path, DWORD access) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags =
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
    if ((access & DELETE) != 0) {
        HANDLE handle =
            CreateFileA(path.text, access | FILE_WRITE_ATTRIBUTES, share,
                        nullptr, OPEN_EXISTING, flags, nullptr);
        // Changing the attributes may be refused where deleting is allowed.
        if (handle != INVALID_HANDLE_VALUE ||
            GetLastError() != ERROR_ACCESS_DENIED)
            return handle;
    }
    return CreateFileA(path.text, access, share, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool markForDeletion(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

bool setAttributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO basic = {};  // zero times: left as they are
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic,
                                      sizeof basic) != FALSE;
}

// Deletes what `handle` holds when it is closed. A read-only file refuses
// deletion; the attribute is taken off through the same handle, and put
// back when the deletion is refused all the same.
bool deleteThroughHandle(HANDLE handle, DWORD attributes) {
    if (markForDeletion(handle)) return true;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    if (!setAttributes(handle, attributes & ~FILE_ATTRIBUTE_READONLY))
        return false;
    if (markForDeletion(handle)) return true;
    setAttributes(handle, attributes);
    return false;
}

struct OpenedEntry {
    KernelHandle handle;
    DWORD attributes = 0;
};

// The entry a folder's listing shows. EntryOtherKind when its name has no
// form in the program's code page: no path can name it.
int identityOf(const FILE_ID_BOTH_DIR_INFO& info, Identity* identity) {
    identity->fileId = uint64_t(info.FileId.QuadPart);
    identity->attributes = info.FileAttributes;
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, info.FileName,
        int(info.FileNameLength / sizeof(WCHAR)), identity->name,
        sizeof identity->name - 1, nullptr, &lossy);
    identity->nameLength = length > 0 ? size_t(length) : 0;
    identity->name[identity->nameLength] = '\0';
    return length > 0 && !lossy ? EntryRemoved : EntryOtherKind;
}

// One entry of the folder the handle holds, as the folder lists it: the
// one named `mask` (a plain name), or with a null mask the next one of a
// walk over all (`restart` on the first call).
int queryEntry(HANDLE folder, const WCHAR* mask, int maskLength, bool restart,
               Identity* identity) {
    UNICODE_STRING pattern;
    pattern.Buffer = const_cast<WCHAR*>(mask);
    pattern.Length = pattern.MaximumLength = USHORT(maskLength * sizeof(WCHAR));
    alignas(8) char buffer[sizeof(FILE_ID_BOTH_DIR_INFO) + MAX_PATH * 4];
    IO_STATUS_BLOCK status = {};
    const NTSTATUS result = NtQueryDirectoryFile(
        folder, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
        FILE_INFORMATION_CLASS(FileIdBothDirectoryInformation), TRUE,
        mask != nullptr ? &pattern : nullptr, restart);
    if (result == StatusNoSuchFile || result == StatusNoMoreFiles)
        return EntryMissing;
    if (result < 0) return EntryNotRemoved;
    return identityOf(*reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer),
                      identity);
}

// The entry `name` as the folder `folder` lists it.
int listedEntry(HANDLE folder, const char* name, size_t size,
                Identity* identity) {
    WCHAR wide[MAX_PATH];
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name,
                                           int(size), wide, MAX_PATH);
    // A pattern is not a name.
    if (length <= 0 || std::strpbrk(name, "*?<>\"") != nullptr)
        return EntryNotRemoved;
    const int found = queryEntry(folder, wide, length, true, identity);
    return found == EntryOtherKind ? EntryNotRemoved : found;
}

// Opens `path` and checks that the handle is the entry the folder listed
// (`listed`) and whose full path is `expected`: not a link's target, not an
// entry reached through a folder swapped for a link meanwhile.
int openVerified(const Path& path, const SystemName& expected,
                 const Identity& listed, DWORD access, OpenedEntry* entry) {
    entry->handle.reset(openEntry(path, access));
    if (!entry->handle)
        return isMissing(GetLastError()) ? EntryMissing : EntryNotRemoved;
    SystemName actual;
    if (!systemNameOf(entry->handle.get(), &actual)) return EntryNotRemoved;
    if (!sameName(actual, expected)) return EntryThroughLink;
    // The id and the attributes alone: the whole by-handle information
    // also asks the volume for its serial number, a request per entry.
    FileInternalInformationRecord internal;
    IO_STATUS_BLOCK status;
    FILE_BASIC_INFO basic;
    if (NtQueryInformationFile(
            entry->handle.get(), &status, &internal, sizeof internal,
            FILE_INFORMATION_CLASS(FileInternalInformationClass)) < 0 ||
        !GetFileInformationByHandleEx(entry->handle.get(), FileBasicInfo,
                                      &basic, sizeof basic))
        return EntryNotRemoved;
    if (uint64_t(internal.indexNumber.QuadPart) != listed.fileId)
        return EntryThroughLink;
    entry->attributes = basic.FileAttributes;
    return EntryRemoved;
}

// A folder the walk goes through: its path, the name the system must give
// it, and its handle.
struct Level {
    Path path;
    SystemName expected;
    KernelHandle handle;
};

// The entry `name` below `level`, opened and checked; `child` gets its
// paths.
int openChild(const Level& level, const char* name, size_t size,
              const Identity& listed, DWORD access, Level* child,
              OpenedEntry* entry) {
    child->path = level.path;
    child->expected = level.expected;
    if (!child->path.append(name, size) || !child->expected.append(name, size))
        return EntryNotRemoved;
    return openVerified(child->path, child->expected, listed, access, entry);
}

int removeOpened(OpenedEntry& entry, EntryKind kind) {
    // The handle is the link itself: removing it leaves its target alone.
    if (!isLink(entry.attributes)) {
        if (kind == EntryKind::File && isFolder(entry.attributes))
            return EntryOtherKind;
        if (kind == EntryKind::Folder && !isFolder(entry.attributes))
            return EntryOtherKind;
    }
    return deleteThroughHandle(entry.handle.get(), entry.attributes)
               ? EntryRemoved
               : EntryNotRemoved;
}

// The folder `path` names, links above it followed, opened for listing,
// with the name the system gives it: what lies below is checked against
// this.
bool openBase(const char* path, size_t size, Level* level) {
    if (!level->path.set(path, size)) return false;
    level->handle.reset(CreateFileA(
        level->path.text, LevelAccess,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return level->handle && systemNameOf(level->handle.get(), &level->expected);
}

int treeResultOf(int entryResult) {
    switch (entryResult) {
    case EntryRemoved:
    case EntryMissing: return DeleteTreeDone;
    case EntryThroughLink: return DeleteTreeLinkKept;
    default: return DeleteTreeFileFailed;
    }
}

// Removes the folder `level` (opened and checked by the caller, with
// DELETE and FILE_LIST_DIRECTORY) and everything below it.
int deleteTreeAt(Level& level, DWORD attributes, bool continueOnError) {
    if (!isFolder(attributes)) return DeleteTreeCannotList;
    if (isLink(attributes))
        return deleteThroughHandle(level.handle.get(), attributes)
                   ? DeleteTreeDone
                   : DeleteTreeLinkKept;
    bool linkKept = false;
    // Every entry is attempted in continue mode, so one locked file does not
    // leave the rest of the tree behind. The walk lists the folder the
    // handle holds; each entry is checked again when it is opened.
    Identity child;
    for (bool first = true;; first = false) {
        const int listed =
            queryEntry(level.handle.get(), nullptr, 0, first, &child);
        if (listed == EntryMissing) break;
        if (listed == EntryNotRemoved) return DeleteTreeCannotList;
        if (std::strcmp(child.name, ".") == 0 ||
            std::strcmp(child.name, "..") == 0)
            continue;
        int result = DeleteTreeFileFailed;
        Level below;
        OpenedEntry entry;
        const bool folder =
            isFolder(child.attributes) && !isLink(child.attributes);
        int opened = listed;
        if (listed == EntryRemoved)
            opened = openChild(
                level, child.name, child.nameLength, child,
                folder ? RemoveAccess | FILE_LIST_DIRECTORY : RemoveAccess,
                &below, &entry);
        if (opened == EntryRemoved && folder) {
            below.handle = std::move(entry.handle);
            result = deleteTreeAt(below, entry.attributes, continueOnError);
        } else if (opened == EntryRemoved) {
            result = treeResultOf(removeOpened(entry, EntryKind::Either));
        } else if (opened != EntryOtherKind) {
            result = treeResultOf(opened);
        }
        linkKept = linkKept || result == DeleteTreeLinkKept;
        if (result != DeleteTreeDone && !continueOnError) return result;
    }
    if (deleteThroughHandle(level.handle.get(), attributes))
        return DeleteTreeDone;
    return linkKept ? DeleteTreeLinkKept : DeleteTreeDirectoryFailed;
}

// Where the last level of `path` (without a trailing "\") begins; 0 when
// there is no parent (a root, a bare name).
size_t lastLevel(const char* path, size_t size) {
    while (size > 1 && path[size - 1] == '\\' && path[size - 2] != ':') --size;
    for (size_t i = size; i > 0; --i) {
        if (path[i - 1] != '\\') continue;
        // "C:\" and "\\server\share\" are roots, not parents of a level.
        if (i == size) return 0;
        return i;
    }
    return 0;
}

bool isDotName(const char* name, size_t size) {
    return (size == 1 && name[0] == '.') ||
           (size == 2 && name[0] == '.' && name[1] == '.');
}

// The length of `base` without its trailing backslashes (a drive's root
// keeps its own), or 0 when `entry` does not lie strictly below it: only
// what lies below the base can be checked against it.
size_t baseAbove(const std::string& base, const Path& entry) {
    size_t top = base.size();
    while (top > 1 && base[top - 1] == '\\' && base[top - 2] != ':') --top;
    if (top == 0 || entry.length <= top + 1 ||
        !sameIgnoringCase(entry.text, base.data(), top) ||
        (base[top - 1] != '\\' && entry.text[top] != '\\'))
        return 0;
    return top;
}

// One name of an entry's path, from `start` to the next backslash.
struct PathSegment {
    char leaf[MAX_PATH];
    size_t size;
    bool last;  // the entry's own name
};

// False for an empty name or a dot name, which never lead below a folder.
bool segmentAt(const Path& entry, size_t start, PathSegment* segment) {
    const char* name = entry.text + start;
    const char* end = std::strchr(name, '\\');
    const size_t size = end != nullptr ? size_t(end - name) : std::strlen(name);
    if (size == 0 || isDotName(name, size)) return false;
    std::memcpy(segment->leaf, name, size);
    segment->leaf[size] = '\0';
    segment->size = size;
    segment->last = end == nullptr;
    return true;
}

}  // namespace

int removeEntryBelow(const std::string& base, const std::string& path,
                     EntryKind kind) {
    Level level;
    Path entry;
    if (!entry.set(path.data(), path.size())) return EntryNotRemoved;
    const size_t top = baseAbove(base, entry);
    if (top == 0) return EntryThroughLink;
    if (!openBase(base.data(), top, &level))
        return isMissing(GetLastError()) ? EntryMissing : EntryNotRemoved;
    // From the base down, each level through the handle of the one above.
    size_t start = top + (base[top - 1] == '\\' ? 0 : 1);
    for (;;) {
        PathSegment segment;
        if (!segmentAt(entry, start, &segment)) return EntryThroughLink;
        const char* leaf = segment.leaf;
        const size_t size = segment.size;
        const bool last = segment.last;
        Identity listed;
        const int found = listedEntry(level.handle.get(), leaf, size, &listed);
        if (found != EntryRemoved) return found;
        Level below;
        OpenedEntry opened;
        const int result =
            openChild(level, leaf, size, listed,
                      last ? RemoveAccess : LevelAccess, &below, &opened);
        if (result != EntryRemoved) return result;
        if (last) return removeOpened(opened, kind);
        // A junction or link on the way is never gone through.
        if (!isFolder(opened.attributes) || isLink(opened.attributes))
            return EntryThroughLink;
        level.path = below.path;
        level.expected = below.expected;
        level.handle = std::move(opened.handle);
        start += size + 1;
    }
}

// The entries of a held folder, as its handle listed them once: a folder's
// handle keeps the name pattern of its first listing, so one handle cannot
// be asked name by name. Names are ASCII-folded and sorted.
struct ListedEntry {
    std::string name;
    uint64_t fileId = 0;
    DWORD attributes = 0;

    bool operator<(const ListedEntry& other) const { return name < other.name; }
};

std::string foldedName(const char* name, size_t size) {
    std::string folded(name, size);
    for (char& c : folded) c = lowerAscii(c);
    return folded;
}

// The whole listing of the folder `folder` holds; false when it cannot be
// read to its end.
bool listFolder(HANDLE folder, std::vector<ListedEntry>* entries) {
    entries->clear();
    // Many entries a request: a request costs about what an open does.
    alignas(8) char buffer[16384];
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
        IO_STATUS_BLOCK status = {};
        const NTSTATUS result = NtQueryDirectoryFile(
            folder, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
            FILE_INFORMATION_CLASS(FileIdBothDirectoryInformation), FALSE,
            nullptr, restart);
        if (result == StatusNoSuchFile || result == StatusNoMoreFiles) break;
        if (result < 0) return false;
        for (ULONG offset = 0;;) {
            const auto& info = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
                buffer + offset);
            Identity child;
            // A name with no form in the program's code page: no path
            // names it.
            if (identityOf(info, &child) == EntryRemoved) {
                ListedEntry entry;
                entry.name = foldedName(child.name, child.nameLength);
                entry.fileId = child.fileId;
                entry.attributes = child.attributes;
                entries->push_back(std::move(entry));
            }
            if (info.NextEntryOffset == 0) break;
            offset += info.NextEntryOffset;
        }
    }
    std::sort(entries->begin(), entries->end());
    return true;
}

// The folders held from the base down: levels[0] is the base, levels[i]
// the folder i levels below it. A path of MAX_PATH characters has fewer
// levels than MaxLevels.
struct EntryRemover::Walk {
    static constexpr size_t MaxLevels = MAX_PATH / 2 + 1;
    Level levels[MaxLevels];
    std::vector<ListedEntry> listings[MaxLevels];
    bool listed[MaxLevels] = {};
    size_t depth = 0;

    void keep(size_t count) {
        for (; depth > count; --depth) {
            levels[depth - 1].handle.reset();
            listings[depth - 1].clear();
            listed[depth - 1] = false;
        }
    }
    // Whether levels[index] is the folder the first `size` characters of
    // `entry` name, as the last entry reached it.
    bool holds(size_t index, const Path& entry, size_t size) const {
        return index < depth && levels[index].path.length == size &&
               sameIgnoringCase(levels[index].path.text, entry.text, size);
    }
    // The entry `name` as the held folder levels[index] lists it:
    // EntryOtherKind when the listing cannot tell (not listed when it was read,
    // or two names that fold alike), for the caller to walk afresh.
    int find(size_t index, const char* name, size_t size, Identity* identity) {
        if (!listed[index]) {
            if (!listFolder(levels[index].handle.get(), &listings[index]))
                return EntryNotRemoved;
            listed[index] = true;
        }
        ListedEntry key;
        key.name = foldedName(name, size);
        const auto range = std::equal_range(listings[index].begin(),
                                            listings[index].end(), key);
        if (range.second - range.first != 1) return EntryOtherKind;
        identity->fileId = range.first->fileId;
        identity->attributes = range.first->attributes;
        return EntryRemoved;
    }
};

EntryRemover::EntryRemover() : walk_(new (std::nothrow) Walk) {}

EntryRemover::~EntryRemover() {
    delete walk_;
}

void EntryRemover::reset() {
    if (walk_ != nullptr) walk_->keep(0);
}

int EntryRemover::remove(const std::string& base, const std::string& path,
                         EntryKind kind) {
    if (walk_ == nullptr) return removeEntryBelow(base, path, kind);
    const int result = removeHeld(base, path, kind);
    if (result != EntryOtherKind || !listingUnsure_) return result;
    // Not in a listing read earlier: the one walk that lists it now.
    reset();
    return removeEntryBelow(base, path, kind);
}

int EntryRemover::removeHeld(const std::string& base, const std::string& path,
                             EntryKind kind) {
    listingUnsure_ = false;
    Walk& walk = *walk_;
    Path entry;
    if (!entry.set(path.data(), path.size())) return EntryNotRemoved;
    const size_t top = baseAbove(base, entry);
    if (top == 0) return EntryThroughLink;
    // The base as it was opened for the last entry, or opened now.
    if (!walk.holds(0, entry, top)) {
        walk.keep(0);
        if (!openBase(base.data(), top, &walk.levels[0]))
            return isMissing(GetLastError()) ? EntryMissing : EntryNotRemoved;
        walk.depth = 1;
    }
    size_t start = top + (base[top - 1] == '\\' ? 0 : 1);
    size_t level = 0;  // the held folder that holds the next name
    for (;;) {
        PathSegment segment;
        if (!segmentAt(entry, start, &segment)) return EntryThroughLink;
        const char* leaf = segment.leaf;
        const size_t size = segment.size;
        const bool last = segment.last;
        Identity listed;
        if (last) {
            // The entry itself: whatever was held at its level closes first.
            walk.keep(level + 1);
            const int found = walk.find(level, leaf, size, &listed);
            if (found != EntryRemoved) {
                listingUnsure_ = found == EntryOtherKind;
                return found;
            }
            Level below;
            OpenedEntry opened;
            const int result = openChild(walk.levels[level], leaf, size, listed,
                                         RemoveAccess, &below, &opened);
            if (result != EntryRemoved) return result;
            return removeOpened(opened, kind);
        }
        const size_t next = level + 1;
        start += size + 1;
        if (walk.holds(next, entry, start - 1)) {
            level = next;
            continue;
        }
        walk.keep(next);
        if (next >= Walk::MaxLevels) return EntryNotRemoved;
        const int found = walk.find(level, leaf, size, &listed);
        if (found != EntryRemoved) {
            listingUnsure_ = found == EntryOtherKind;
            return found;
        }
        OpenedEntry opened;
        const int result = openChild(walk.levels[level], leaf, size, listed,
                                     LevelAccess, &walk.levels[next], &opened);
        if (result != EntryRemoved) return result;
        // A junction or link on the way is never gone through.
        if (!isFolder(opened.attributes) || isLink(opened.attributes))
            return EntryThroughLink;
        walk.levels[next].handle = std::move(opened.handle);
        walk.depth = next + 1;
        level = next;
    }
}

int removeEntry(const std::string& path, EntryKind kind) {
    const size_t leaf = lastLevel(path.data(), path.size());
    if (leaf == 0) return EntryNotRemoved;
    // "C:\name": the parent is the root, which keeps its backslash.
    const size_t parent = path[leaf - 2] == ':' ? leaf : leaf - 1;
    return removeEntryBelow(path.substr(0, parent), path, kind);
}

int deleteTree(const char* directory, bool continueOnError) {
    // An empty path would list the current directory and empty it.
    if (directory == nullptr || directory[0] == '\0')
        return DeleteTreeCannotList;
    const size_t size = std::strlen(directory);
    const size_t leaf = lastLevel(directory, size);
    // A drive's root is never removed whole; the directory itself is
    // checked against its parent like every entry below it.
    if (leaf < 2) return DeleteTreeCannotList;
    size_t end = size;
    while (end > leaf && directory[end - 1] == '\\') --end;
    const char* name = directory + leaf;
    const size_t nameSize = end - leaf;
    char leafName[MAX_PATH];
    if (nameSize == 0 || nameSize >= MAX_PATH || isDotName(name, nameSize))
        return DeleteTreeCannotList;
    std::memcpy(leafName, name, nameSize);
    leafName[nameSize] = '\0';
    Level parent;
    const size_t parentSize = directory[leaf - 2] == ':' ? leaf : leaf - 1;
    Identity listed;
    if (!openBase(directory, parentSize, &parent) ||
        listedEntry(parent.handle.get(), leafName, nameSize, &listed) !=
            EntryRemoved)
        return DeleteTreeCannotList;
    Level top;
    OpenedEntry opened;
    const int result =
        openChild(parent, leafName, nameSize, listed,
                  RemoveAccess | FILE_LIST_DIRECTORY, &top, &opened);
    if (result == EntryThroughLink) return DeleteTreeLinkKept;
    if (result != EntryRemoved) return DeleteTreeCannotList;
    top.handle = std::move(opened.handle);
    return deleteTreeAt(top, opened.attributes, continueOnError);
}
