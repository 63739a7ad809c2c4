// What each call of a checked delete costs per file, and what a whole
// delete costs in each form the tree delete could take:
//
//   bench_delete_calls.exe FOLDER [FILES] [ROUNDS]
//
// Makes FILES empty files (default 2000) in one folder (FOLDER\flat) and in
// a tree four folders deep (FOLDER\deep\a\b\c\...), then
//   - probes: for every file, each call once on its own handle, timed
//     alone (microseconds per call; "fails" counts calls the system
//     refused), and the folder listings (microseconds per listed entry);
//   - sequences: every file removed by one whole form (the checked one
//     also on two and four threads), the forms in turn over fresh files,
//     ROUNDS times (default 3) in rotating order; the median per file
//     (wall time over the files) of each form and its ratio to the first.
// Everything it made is gone at the end.
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Measures what deleting a file through an open handle costs, call by call and as whole deletes,
// on a flat and a nested set of files. Layouts only hold names; make() and clear() put them on
// disk and take them off. The listings run first because the call probe removes the files as it
// goes, and the whole deletes then build a fresh set for every form and round. The probes add
// their times up in Tally records that printTally() averages, while the whole deletes keep one
// figure per round and report medians. All timing goes through now(), which needs the counter
// frequency that main() reads first.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(
    HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
    PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length,
    FILE_INFORMATION_CLASS infoClass, BOOLEAN singleEntry,
    PUNICODE_STRING fileName, BOOLEAN restartScan);

namespace {

// Kept as a plain number that queryFile() casts to the enumeration. A system that refuses the
// class only adds to the fails of its tally; the probe goes on.
constexpr int FileStatInformationClass = 68;

// Ticks per second, set once at the start of main() and only read after that. It is the divisor in
// now(), so nothing may be timed before it is set.
LARGE_INTEGER frequency;

// Microseconds from an arbitrary origin, so only differences mean anything. The sum is done in
// double to keep fractions: 25,000,000 ticks at 10,000,000 a second give 2,500,000.
double now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1e6 * double(counter.QuadPart) / double(frequency.QuadPart);
}

// The files of one layout, and the folders that hold them (parents first).
struct Layout {
    const char* name;
    // The order matters: make() walks it forwards so that a parent exists before its children, and
    // clear() walks it backwards.
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Builds names only and touches no disk. A count of zero or less gives the folder with no files in
// it.
Layout flatLayout(const std::string& root, int count) {
    Layout layout{"one folder", {root + "\\flat"}, {}};
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "\\file%05d.dat", i);
        layout.files.push_back(layout.folders[0] + name);
    }
    return layout;
}

// Five, four and five folders on three levels below "deep", the files
// spread over the hundred deepest: four levels below the root of the tree.
Layout deepLayout(const std::string& root, int count) {
    // Each folder is pushed before those inside it, which gives 1 + 5 + 20 + 100 = 126 folders;
    // only the last hundred also go into leaves.
    Layout layout{"four deep", {root + "\\deep"}, {}};
    std::vector<std::string> leaves;
    char name[32];
    for (int a = 0; a < 5; ++a) {
        std::snprintf(name, sizeof name, "\\level-a%d", a);
        const std::string first = layout.folders[0] + name;
        layout.folders.push_back(first);
        for (int b = 0; b < 4; ++b) {
            std::snprintf(name, sizeof name, "\\level-b%d", b);
            const std::string second = first + name;
            layout.folders.push_back(second);
            for (int c = 0; c < 5; ++c) {
                std::snprintf(name, sizeof name, "\\level-c%d", c);
                layout.folders.push_back(second + name);
                leaves.push_back(second + name);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "\\file%05d.dat", i);
        // Deals the files out in turn, so neighbours in the list lie in different folders. With
        // 2000 files each leaf gets 20, and files 0 and 100 share the first; with fewer than 100
        // files some leaves stay empty.
        layout.files.push_back(leaves[size_t(i) % leaves.size()] + name);
    }
    return layout;
}

// Folders that already exist are accepted and CREATE_ALWAYS empties a leftover file, so a layout
// can be made again over its own remains. It stops at the first failure and leaves on disk what it
// had made by then.
bool make(const Layout& layout) {
    for (const std::string& folder : layout.folders)
        if (!CreateDirectoryA(folder.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    for (const std::string& file : layout.files) {
        HANDLE handle =
            CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        CloseHandle(handle);
    }
    return true;
}

// Results are ignored because the files are often gone already when this runs. Folders go in
// reverse order, since RemoveDirectoryA takes only empty ones and a parent is not empty until its
// children have gone.
void clear(const Layout& layout) {
    for (const std::string& file : layout.files) DeleteFileA(file.c_str());
    for (size_t i = layout.folders.size(); i-- > 0;)
        RemoveDirectoryA(layout.folders[i].c_str());
}

// DELETE access is what markForDeletion() needs later, and the attribute rights serve the queries.
// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so a delete through this handle removes the
// link and not its target.
HANDLE openForDelete(const std::string& path) {
    return CreateFileA(
        path.c_str(),
        DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// CreateFileA opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. Without FILE_FLAG_OVERLAPPED
// the handle is synchronous, so NtQueryDirectoryFile has finished when it returns and needs no
// event.
HANDLE openFolder(const std::string& path) {
    return CreateFileA(
        path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool finalPath(HANDLE handle, DWORD volume) {
    char buffer[MAX_PATH * 2];
    const DWORD length = GetFinalPathNameByHandleA(
        handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED | volume);
    // Zero means the call failed; a length not below the buffer size is the room it would have
    // needed, so a path that does not fit counts as a failure too.
    return length != 0 && length < sizeof buffer;
}

bool objectName(HANDLE handle) {
    // The structure is followed by its text in the same buffer: MAX_PATH * 4 bytes leave room for
    // 520 wide characters. The alignment is for the pointer inside the structure.
    alignas(8) char buffer[sizeof(OBJECT_NAME_INFORMATION) + MAX_PATH * 4];
    ULONG length = 0;
    return NtQueryObject(handle, ObjectNameInformation, buffer, sizeof buffer,
                         &length) >= 0;
}

// One buffer serves every class asked for, sized for FILE_ALL_INFORMATION with a long name behind
// it. Errors and warnings are both negative status values, so a name cut short for lack of room
// also returns false.
bool queryFile(HANDLE handle, int infoClass) {
    alignas(8) char buffer[sizeof(FILE_ALL_INFORMATION) + MAX_PATH * 4];
    IO_STATUS_BLOCK status;
    return NtQueryInformationFile(handle, &status, buffer, sizeof buffer,
                                  FILE_INFORMATION_CLASS(infoClass)) >= 0;
}

bool basicInfo(HANDLE handle) {
    FILE_BASIC_INFO basic;
    return GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                        sizeof basic) != FALSE;
}

bool byHandleInfo(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) != FALSE;
}

bool volumeInfo(HANDLE handle) {
    // The answer ends in the volume label, whose length varies, so the buffer is larger than the
    // fixed part of the structure.
    alignas(8) char buffer[256];
    IO_STATUS_BLOCK status;
    return NtQueryVolumeInformationFile(handle, &status, buffer, sizeof buffer,
                                        FileFsVolumeInformation) >= 0;
}

// Only sets the mark, and needs a handle opened with DELETE access. The file goes when its last
// handle is closed, which is why the probe times the close separately.
bool markForDeletion(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

struct Tally {
    const char* name;
    double micros = 0;
    // The divisor for the average. timed() counts calls here, but probeListings() adds the number
    // of entries listed, so its averages are per entry.
    int calls = 0;
    int fails = 0;
};

// The call returns whether it worked. A refused call still adds its time and its count, so the
// average covers failures as well; fails only shows how many there were.
template <typename Call>
void timed(Tally& tally, Call call) {
    const double start = now();
    const bool done = call();
    tally.micros += now() - start;
    ++tally.calls;
    if (!done) ++tally.fails;
}

void printTally(const Tally& tally, const char* unit) {
    std::printf("  %-44s %8.1f us %s", tally.name,
                tally.calls != 0 ? tally.micros / tally.calls : 0.0, unit);
    if (tally.fails != 0) std::printf("  (%d fails)", tally.fails);
    std::printf("\n");
}

// Lists every folder of the layout through its handle, one entry a call
// (as the tree delete lists) or a buffer full a call; and by name pattern.
void probeListings(const Layout& layout) {
    Tally single{"NtQueryDirectoryFile, one entry a call"};
    Tally batch{"NtQueryDirectoryFile, 64 KiB a call"};
    Tally find{"FindFirstFileExA/FindNextFileA (basic, large)"};
    int entries = 0;
    for (const std::string& folder : layout.folders) {
        // Each form opens its own handle because the position in a listing belongs to the handle.
        // Opening and closing lie outside the timed stretch here, whereas the FindFirstFileExA
        // timing below includes both.
        for (int form = 0; form < 2; ++form) {
            HANDLE handle = openFolder(folder);
            if (handle == INVALID_HANDLE_VALUE) continue;
            // Static keeps 64 KiB off the stack, which is fine while only one thread lists.
            // Entries are read in place, so the buffer needs the alignment of their 64-bit fields.
            alignas(8) static char buffer[65536];
            const ULONG size =
                form == 0 ? sizeof(FILE_ID_BOTH_DIR_INFO) + MAX_PATH * 4
                          : sizeof buffer;
            const double start = now();
            int count = 0;
            // The first call restarts the scan and later ones continue it. Any negative status
            // ends the loop, normally the one for no more files, so that last empty call is part
            // of the time shared among the entries.
            for (BOOLEAN restart = TRUE;; restart = FALSE) {
                IO_STATUS_BLOCK status;
                if (NtQueryDirectoryFile(
                        handle, nullptr, nullptr, nullptr, &status, buffer,
                        size,
                        FILE_INFORMATION_CLASS(FileIdBothDirectoryInformation),
                        form == 0, nullptr, restart) < 0)
                    break;
                // NextEntryOffset counts from the current entry and is zero in the last one. When
                // a single entry is asked for, this loop runs once per call.
                for (ULONG offset = 0;;) {
                    const auto* info =
                        reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer +
                                                                       offset);
                    ++count;
                    if (info->NextEntryOffset == 0) break;
                    offset += info->NextEntryOffset;
                }
            }
            Tally& tally = form == 0 ? single : batch;
            tally.micros += now() - start;
            tally.calls += count;
            // Taken from one form only, or the printed total would count each entry twice.
            if (form == 0) entries += count;
            CloseHandle(handle);
        }
        const double start = now();
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileExA(
            (folder + "\\*").c_str(), FindExInfoBasic, &data,
            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        int count = 0;
        if (search != INVALID_HANDLE_VALUE) {
            // FindFirstFileExA has already delivered the first entry, so it is counted before the
            // next is asked for.
            do ++count;
            while (FindNextFileA(search, &data));
            FindClose(search);
        }
        find.micros += now() - start;
        find.calls += count;
    }
    std::printf(" listings (%d entries in %zu folders), per entry:\n", entries,
                layout.folders.size());
    printTally(single, "");
    printTally(batch, "");
    printTally(find, "");
}

// Every call once per file, each timed on its own; the file is deleted at
// the end through its handle.
void probeCalls(const Layout& layout) {
    Tally attributes{"GetFileAttributesExA (by path)"};
    Tally open{"CreateFileA (no link followed, DELETE)"};
    Tally dos{"GetFinalPathNameByHandleA, VOLUME_NAME_DOS"};
    Tally nt{"GetFinalPathNameByHandleA, VOLUME_NAME_NT"};
    Tally object{"NtQueryObject(ObjectNameInformation)"};
    Tally name{"NtQueryInformationFile(FileNameInformation)"};
    Tally internal{"NtQueryInformationFile(FileInternalInformation)"};
    Tally basic{"GetFileInformationByHandleEx(FileBasicInfo)"};
    Tally all{"NtQueryInformationFile(FileAllInformation)"};
    Tally stat{"NtQueryInformationFile(FileStatInformation)"};
    Tally tag{"NtQueryInformationFile(FileAttributeTagInformation)"};
    Tally byHandle{"GetFileInformationByHandle"};
    Tally volume{"NtQueryVolumeInformationFile(FileFsVolumeInformation)"};
    Tally dispose{"SetFileInformationByHandle(FileDispositionInfo)"};
    Tally close{"CloseHandle (the delete happens here)"};
    for (const std::string& file : layout.files) {
        timed(attributes, [&] {
            WIN32_FILE_ATTRIBUTE_DATA data;
            return GetFileAttributesExA(file.c_str(), GetFileExInfoStandard,
                                        &data) != FALSE;
        });
        HANDLE handle = INVALID_HANDLE_VALUE;
        timed(open, [&] {
            handle = openForDelete(file);
            return handle != INVALID_HANDLE_VALUE;
        });
        // The failed open is already tallied. The remaining calls are skipped for this file, so
        // their averages may rest on fewer calls than there are files.
        if (handle == INVALID_HANDLE_VALUE) continue;
        timed(dos, [&] { return finalPath(handle, VOLUME_NAME_DOS); });
        timed(nt, [&] { return finalPath(handle, VOLUME_NAME_NT); });
        timed(object, [&] { return objectName(handle); });
        timed(name, [&] { return queryFile(handle, FileNameInformation); });
        timed(internal,
              [&] { return queryFile(handle, FileInternalInformation); });
        timed(basic, [&] { return basicInfo(handle); });
        timed(all, [&] { return queryFile(handle, FileAllInformation); });
        timed(stat,
              [&] { return queryFile(handle, FileStatInformationClass); });
        timed(tag,
              [&] { return queryFile(handle, FileAttributeTagInformation); });
        timed(byHandle, [&] { return byHandleInfo(handle); });
        timed(volume, [&] { return volumeInfo(handle); });
        // Marking and closing stay last, as the close ends the handle that every query above uses.
        // The file is marked even when a query was refused, because the queries are only timed
        // here.
        timed(dispose, [&] { return markForDeletion(handle); });
        timed(close, [&] { return CloseHandle(handle) != FALSE; });
    }
    std::printf(" calls (%zu files), per call:\n", layout.files.size());
    // A new tally has to be added to this list as well, or it is measured and never printed.
    for (const Tally* tally :
         {&attributes, &open, &dos, &nt, &object, &name, &internal, &basic,
          &all, &stat, &tag, &byHandle, &volume, &dispose, &close})
        printTally(*tally, "");
}

// The whole forms of a delete, each over every file of the layout.
enum Form {
    CheckedDos,     // open, DOS final path, id, attributes, dispose, close
    CheckedNt,      // open, NT final path, id, dispose, close
    CheckedObject,  // open, object name, id, dispose, close
    PlainDelete,    // DeleteFileA: no check at all, for scale
    // CheckedObject, the files shared out between two and four threads
    // (one stretch of the list each), as the uninstaller removes them.
    TwoThreads,
    FourThreads,
    // Not a form but their number: it sizes FormNames and the results and wraps the rotation in
    // runSequences(), so it must stay last.
    FormCount,
};
// Indexed by Form, so the order must match the enumeration.
const char* const FormNames[FormCount] = {
    "open, final path (DOS), id, attributes, dispose",
    "open, final path (NT), id, dispose",
    "open, object name, id, dispose",
    "DeleteFileA by path (no checks)",
    "the same as object name, 2 threads",
    "the same as object name, 4 threads",
};

// True only if every check, the mark and the close succeeded. The threaded forms do not come here
// under their own names; removeStretch() passes CheckedObject for them.
bool removeBy(Form form, const std::string& file) {
    if (form == PlainDelete) return DeleteFileA(file.c_str()) != FALSE;
    HANDLE handle = openForDelete(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool done = false;
    switch (form) {
    case CheckedDos:
        done = finalPath(handle, VOLUME_NAME_DOS) &&
               queryFile(handle, FileInternalInformation) && basicInfo(handle);
        break;
    case CheckedNt:
        done = finalPath(handle, VOLUME_NAME_NT) &&
               queryFile(handle, FileInternalInformation);
        break;
    case CheckedObject:
        done = objectName(handle) && queryFile(handle, FileInternalInformation);
        break;
    default: break;
    }
    // A file that failed a check is never marked and so stays in place.
    done = done && markForDeletion(handle);
    // The close stands before done in the condition so that the handle is closed even when a check
    // failed.
    return CloseHandle(handle) != FALSE && done;
}

// Points into the caller's list of files and owns nothing, so that list must outlive the thread.
// Each thread writes only its own failed count, which is read after the wait, so no lock is
// needed.
struct Stretch {
    const std::string* files;
    size_t count;
    int failed;
};

DWORD WINAPI removeStretch(void* parameter) {
    Stretch& stretch = *static_cast<Stretch*>(parameter);
    for (size_t i = 0; i < stretch.count; ++i)
        stretch.failed += removeBy(CheckedObject, stretch.files[i]) ? 0 : 1;
    return 0;
}

// The files removed by `threads` threads; how many were not removed.
int removeShared(const std::vector<std::string>& files, size_t threads) {
    // Sized once and never grown, because the running threads hold pointers to its elements.
    std::vector<Stretch> stretches(threads);
    std::vector<HANDLE> started;
    for (size_t i = 0; i < threads; ++i) {
        // Each stretch begins where the one before ends, so no file is left out or taken twice.
        // Ten files on four threads split at 0, 2, 5, 7 and 10, giving 2, 3, 2 and 3 files.
        const size_t begin = files.size() * i / threads;
        stretches[i] = {files.data() + begin,
                        files.size() * (i + 1) / threads - begin, 0};
        HANDLE thread =
            CreateThread(nullptr, 0, removeStretch, &stretches[i], 0, nullptr);
        // If a thread cannot be started, its stretch is removed on the calling thread, so the
        // whole list is still worked through.
        if (thread != nullptr)
            started.push_back(thread);
        else
            removeStretch(&stretches[i]);
    }
    // Every thread must have ended before the counts are added up and the stretches go out of
    // scope.
    WaitForMultipleObjects(DWORD(started.size()), started.data(), TRUE,
                           INFINITE);
    int failed = 0;
    for (HANDLE thread : started) CloseHandle(thread);
    for (const Stretch& stretch : stretches) failed += stretch.failed;
    return failed;
}

// Takes a copy because sorting would disturb the caller's order. An even number of values gives
// the upper of the two middle ones: of four, the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void runSequences(const Layout& layout, int rounds) {
    std::vector<double> perFile[FormCount];
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < FormCount; ++turn) {
            // Each round starts one form later, so that no form always has the same place: round 0
            // runs 0 to 5, round 1 runs 1 to 5 and then 0.
            const Form form = Form((turn + round) % FormCount);
            if (!make(layout)) return;
            int failed = 0;
            // The clock starts after the files are made and is read before clear(), so only the
            // removal counts; for the threaded forms that includes starting the threads and
            // waiting for them.
            const double start = now();
            if (form == TwoThreads || form == FourThreads)
                failed = removeShared(layout.files, form == TwoThreads ? 2 : 4);
            else
                for (const std::string& file : layout.files)
                    failed += removeBy(form, file) ? 0 : 1;
            perFile[form].push_back((now() - start) / layout.files.size());
            if (failed != 0)
                std::printf("  %s: %d files not removed\n", FormNames[form],
                            failed);
            // Takes away the folders and any file the form left, so the next form starts from a
            // fresh set.
            clear(layout);
        }
    }
    std::printf(" whole deletes (%d rounds), median per file:\n", rounds);
    // The form with value 0, CheckedDos, is the yardstick for the ratios. With no rounds run the
    // median is 0, and the check below avoids dividing by it.
    const double first = median(perFile[0]);
    for (int form = 0; form < FormCount; ++form) {
        const double value = median(perFile[form]);
        std::printf("  %-44s %8.1f us  %.2f\n", FormNames[form], value,
                    first > 0 ? value / first : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_delete_calls FOLDER [FILES] [ROUNDS]\n");
        return 2;
    }
    QueryPerformanceFrequency(&frequency);
    const std::string root = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // The result is ignored since the folder may exist already. Only the last level is created, so
    // its parent must be there.
    CreateDirectoryA(root.c_str(), nullptr);
    for (const Layout& layout :
         {flatLayout(root, count), deepLayout(root, count)}) {
        std::printf("%s:\n", layout.name);
        if (!make(layout)) {
            std::printf(" cannot make the files\n");
            // A failed make() may have left part of the layout behind; it is removed before the
            // other layout gets its turn.
            clear(layout);
            continue;
        }
        probeListings(layout);
        probeCalls(layout);
        clear(layout);
        runSequences(layout, rounds);
    }
    // Works only on an empty folder, so a FOLDER that holds anything else is left as it is.
    RemoveDirectoryA(root.c_str());
    return 0;
}
