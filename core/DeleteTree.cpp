#include "core/DeleteTree.h"

#include <windows.h>

#include <winternl.h>

#include <cstdint>
#include <string>

#include "core/Handles.h"
#include "core/PathJoin.h"

namespace {

std::string withoutTrailingBackslash(std::string path) {
    while (path.size() > 1 && path.back() == '\\' &&
           path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

// ASCII case folded, for comparing what the system names a handle with
// what was asked for. A name differing only in another script's case
// compares unequal, which keeps the entry: the safe side.
bool samePathIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The full path the system holds for an open handle, in the usual form
// ("C:\..." or "\\server\share\..."). It is the path of what was really
// opened: Wine opens the target of a link whatever the flags ask and
// names that target here, which is how a link shows there.
bool finalPathOf(HANDLE handle, std::string* path) {
    char buffer[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleA(
        handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= sizeof buffer) return false;
    std::string full(buffer, length);
    if (full.compare(0, 8, "\\\\?\\UNC\\") == 0)
        full = "\\\\" + full.substr(8);
    else if (full.compare(0, 4, "\\\\?\\") == 0)
        full = full.substr(4);
    *path = withoutTrailingBackslash(full);
    return true;
}

// Lists one name of a folder through the folder's own handle; the system
// reads the folder the handle holds, whatever its path names by now.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(
    HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
    PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length,
    FILE_INFORMATION_CLASS infoClass, BOOLEAN singleEntry,
    PUNICODE_STRING fileName, BOOLEAN restartScan);

constexpr NTSTATUS StatusNoSuchFile = NTSTATUS(0xC000000FL);
constexpr NTSTATUS StatusNoMoreFiles = NTSTATUS(0x80000006L);

// An entry as the folder holding it lists it: its file id and attributes.
struct Identity {
    uint64_t fileId = 0;
    DWORD attributes = 0;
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
HANDLE openEntry(const std::string& path, DWORD access) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags =
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if ((access & DELETE) != 0) {
        handle = CreateFileA(path.c_str(), access | FILE_WRITE_ATTRIBUTES,
                             share, nullptr, OPEN_EXISTING, flags, nullptr);
        // Changing the attributes may be refused where deleting is allowed.
        if (handle != INVALID_HANDLE_VALUE ||
            GetLastError() != ERROR_ACCESS_DENIED)
            return handle;
    }
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       flags, nullptr);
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

// One entry of the folder the handle holds, as the folder lists it: the
// one named `mask` (a plain name), or with a null mask the next one of a
// walk over all (`restart` on the first call). The name is in the
// program's code page; EntryOtherKind when it has no form there.
int queryEntry(HANDLE folder, const WCHAR* mask, int maskLength, bool restart,
               Identity* identity, std::string* name) {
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
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer);
    identity->fileId = uint64_t(info->FileId.QuadPart);
    identity->attributes = info->FileAttributes;
    char text[MAX_PATH * 2];
    BOOL lossy = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, info->FileName,
                            int(info->FileNameLength / sizeof(WCHAR)), text,
                            sizeof text, nullptr, &lossy);
    name->assign(text, length > 0 ? length : 0);
    return length > 0 && !lossy ? EntryRemoved : EntryOtherKind;
}

// The entry `name` as the folder `folder` lists it.
int listedEntry(HANDLE folder, const std::string& name, Identity* identity) {
    if (name.find_first_of("*?<>\"") != std::string::npos)
        return EntryNotRemoved;  // a pattern, not a name
    WCHAR wide[MAX_PATH];
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(),
                            int(name.size()), wide, MAX_PATH);
    if (length <= 0) return EntryNotRemoved;
    std::string listed;
    const int found = queryEntry(folder, wide, length, true, identity, &listed);
    return found == EntryOtherKind ? EntryNotRemoved : found;
}

// Opens `path` and checks that the handle is the entry the folder listed
// (`listed`) and whose full path is `expected`: not a link's target, not an
// entry reached through a folder swapped for a link meanwhile.
int openVerified(const std::string& path, const std::string& expected,
                 const Identity& listed, DWORD access, OpenedEntry* entry) {
    entry->handle.reset(openEntry(path, access));
    if (!entry->handle)
        return isMissing(GetLastError()) ? EntryMissing : EntryNotRemoved;
    std::string actual;
    if (!finalPathOf(entry->handle.get(), &actual)) return EntryNotRemoved;
    if (!samePathIgnoringCase(actual, expected)) return EntryThroughLink;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry->handle.get(), &information))
        return EntryNotRemoved;
    const uint64_t fileId = (uint64_t(information.nFileIndexHigh) << 32) |
                            information.nFileIndexLow;
    if (fileId != listed.fileId) return EntryThroughLink;
    entry->attributes = information.dwFileAttributes;
    return EntryRemoved;
}

// The same, for the entry `name` of the folder `folder` (whose path is
// `folderPath`, and full path `folderExpected`).
int openChild(HANDLE folder, const std::string& folderPath,
              const std::string& folderExpected, const std::string& name,
              DWORD access, OpenedEntry* entry) {
    Identity listed;
    const int found = listedEntry(folder, name, &listed);
    if (found != EntryRemoved) return found;
    return openVerified(joinPath(folderPath, name),
                        joinPath(folderExpected, name), listed, access, entry);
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
// with the full path the system gives it: what lies below is checked
// against this.
bool openBase(const std::string& path, KernelHandle* folder,
              std::string* resolved) {
    folder->reset(CreateFileA(
        path.c_str(), LevelAccess,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return *folder && finalPathOf(folder->get(), resolved);
}

int treeResultOf(int entryResult) {
    switch (entryResult) {
    case EntryRemoved:
    case EntryMissing: return DeleteTreeDone;
    case EntryThroughLink: return DeleteTreeLinkKept;
    default: return DeleteTreeFileFailed;
    }
}

int deleteTreeAt(const std::string& path, const std::string& expected,
                 const Identity& listed, bool continueOnError) {
    OpenedEntry folder;
    const int opened = openVerified(
        path, expected, listed, RemoveAccess | FILE_LIST_DIRECTORY, &folder);
    if (opened == EntryThroughLink) return DeleteTreeLinkKept;
    if (opened != EntryRemoved || !isFolder(folder.attributes))
        return DeleteTreeCannotList;
    if (isLink(folder.attributes))
        return deleteThroughHandle(folder.handle.get(), folder.attributes)
                   ? DeleteTreeDone
                   : DeleteTreeLinkKept;

    bool linkKept = false;
    // Every entry is attempted in continue mode, so one locked file does not
    // leave the rest of the tree behind. The walk lists the folder the
    // handle holds; each entry is checked again when it is opened.
    Identity child;
    std::string name;
    for (bool first = true;; first = false) {
        const int listed =
            queryEntry(folder.handle.get(), nullptr, 0, first, &child, &name);
        if (listed == EntryMissing) break;
        if (listed == EntryNotRemoved) return DeleteTreeCannotList;
        if (name == "." || name == "..") continue;
        const std::string childPath = joinPath(path, name);
        const std::string childExpected = joinPath(expected, name);
        int result = DeleteTreeFileFailed;
        if (listed != EntryRemoved) {
            result = DeleteTreeFileFailed;  // a name no path can hold
        } else if (isFolder(child.attributes) && !isLink(child.attributes)) {
            result =
                deleteTreeAt(childPath, childExpected, child, continueOnError);
        } else {
            OpenedEntry entry;
            int entryResult = openVerified(childPath, childExpected, child,
                                           RemoveAccess, &entry);
            if (entryResult == EntryRemoved)
                entryResult = removeOpened(entry, EntryKind::Either);
            result = treeResultOf(entryResult);
        }
        linkKept = linkKept || result == DeleteTreeLinkKept;
        if (result != DeleteTreeDone && !continueOnError) return result;
    }
    if (deleteThroughHandle(folder.handle.get(), folder.attributes))
        return DeleteTreeDone;
    return linkKept ? DeleteTreeLinkKept : DeleteTreeDirectoryFailed;
}

// The folder holding `path` and the name in it; false for a root.
bool splitParent(const std::string& path, std::string* parent,
                 std::string* name) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 >= path.size()) return false;
    *name = path.substr(slash + 1);
    *parent = path.substr(0, slash);
    // "C:\name": the parent is the root, which keeps its backslash.
    if (!parent->empty() && parent->back() == ':') *parent += '\\';
    return !parent->empty() && *name != "." && *name != "..";
}

}  // namespace

int removeEntryBelow(const std::string& base, const std::string& path,
                     EntryKind kind) {
    const std::string top = withoutTrailingBackslash(base);
    const std::string entry = withoutTrailingBackslash(path);
    // Only what lies strictly below the base can be checked against it.
    if (top.empty() || entry.size() <= top.size() + 1 ||
        !samePathIgnoringCase(entry.substr(0, top.size()), top) ||
        (top.back() != '\\' && entry[top.size()] != '\\'))
        return EntryThroughLink;
    KernelHandle folder;
    std::string folderPath = top, folderExpected;
    if (!openBase(top, &folder, &folderExpected))
        return isMissing(GetLastError()) ? EntryMissing : EntryNotRemoved;
    // From the base down, each level through the handle of the one above.
    size_t start = top.size() + (top.back() == '\\' ? 0 : 1);
    for (;;) {
        const size_t end = entry.find('\\', start);
        const std::string name = entry.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return EntryThroughLink;
        OpenedEntry level;
        const bool last = end == std::string::npos;
        const int opened =
            openChild(folder.get(), folderPath, folderExpected, name,
                      last ? RemoveAccess : LevelAccess, &level);
        if (opened != EntryRemoved) return opened;
        if (last) return removeOpened(level, kind);
        // A junction or link on the way is never gone through.
        if (!isFolder(level.attributes) || isLink(level.attributes))
            return EntryThroughLink;
        folder = std::move(level.handle);
        folderPath = joinPath(folderPath, name);
        folderExpected = joinPath(folderExpected, name);
        start = end + 1;
    }
}

int removeEntry(const std::string& path, EntryKind kind) {
    std::string parent, name;
    if (!splitParent(withoutTrailingBackslash(path), &parent, &name))
        return EntryNotRemoved;
    return removeEntryBelow(parent, path, kind);
}

int deleteTree(const char* directory, bool continueOnError) {
    // An empty path would list the current directory and empty it.
    if (directory == nullptr || directory[0] == '\0')
        return DeleteTreeCannotList;
    const std::string root = withoutTrailingBackslash(directory);
    std::string parent, name, resolved;
    KernelHandle folder;
    Identity listed;
    // A drive's root is never removed whole; the directory itself is
    // checked against its parent like every entry below it.
    if (!splitParent(root, &parent, &name) ||
        !openBase(parent, &folder, &resolved) ||
        listedEntry(folder.get(), name, &listed) != EntryRemoved)
        return DeleteTreeCannotList;
    return deleteTreeAt(root, joinPath(resolved, name), listed,
                        continueOnError);
}
