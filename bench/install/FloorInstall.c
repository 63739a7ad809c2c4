/* The floor of the installation benchmark: the least a program must do to
 * install what the setup's unattended mode installs, written the plainest
 * way in C over zlib and the system's own calls, sharing no code with the
 * setup (a slow path there must not slow the floor as well). It maps a
 * setup, finds the trailer, checks the package's CRC, walks the DAF
 * directory, inflates every "/files/" entry and writes it below a folder
 * (one create per file, no lookup before it), writes the English licence
 * text as license.txt, makes the two empty folders, runs the companion
 * installer it carries and waits for it, then saves the same links (target,
 * description, working folder) through IShellLinkA and IPersistFile::Save,
 * the same internet shortcuts as plain files, and writes the same registry
 * values as the setup's unattended installation of the sample's options
 * (file types with their OpenWithProgids, the default-programs entry, the
 * player's preferences, the log-on entry and the whole uninstall entry).
 * No wizard, no install record, no overwrite questions.
 *
 *   bench_floor.exe SETUP FOLDER
 */
#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

static uint32_t crcTable[8][256];

/* CRC-32/MPEG-2 (0x04C11DB7, most significant bit first, start all ones,
 * no final XOR), eight bytes a step. */
static void makeCrcTables(void) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        crcTable[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            crcTable[k][i] = (crcTable[k - 1][i] << 8) ^
                             crcTable[0][crcTable[k - 1][i] >> 24];
}

static uint32_t crcOf(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    while (n >= 8) {
        uint32_t a = crc ^ ((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 |
                            (uint32_t)p[2] << 8 | p[3]);
        crc = crcTable[7][a >> 24] ^ crcTable[6][(a >> 16) & 255] ^
              crcTable[5][(a >> 8) & 255] ^ crcTable[4][a & 255] ^
              crcTable[3][p[4]] ^ crcTable[2][p[5]] ^ crcTable[1][p[6]] ^
              crcTable[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) crc = (crc << 8) ^ crcTable[0][(crc >> 24) ^ *p++];
    return crc;
}

static uint32_t le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
           (uint32_t)p[3] << 24;
}

/* Creates every level of `folder` below the installation folder (whose
 * text is the first `rootLength` characters); the last folder made is
 * remembered so that the files of one folder cost nothing more. */
static void createFolders(char* folder, size_t rootLength, char* lastMade) {
    if (strcmp(folder, lastMade) == 0) return;
    for (char* p = folder + rootLength; *p; ++p) {
        if (*p != '\\') continue;
        *p = '\0';
        CreateDirectoryA(folder, NULL);
        *p = '\\';
    }
    CreateDirectoryA(folder, NULL);
    strcpy(lastMade, folder);
}

static int writeWhole(const char* path, const void* data, DWORD size) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    int ok = WriteFile(file, data, size, &written, NULL) && written == size;
    return CloseHandle(file) && ok;
}

/* Inflates `stored` bytes at `data` into `*buffer` (grown to `unpacked`
 * when smaller) or takes them as they are; 0 when they do not inflate. */
static int unpack(const uint8_t* data, uint32_t stored, uint32_t unpacked,
                  int compressed, uint8_t** buffer, uLongf* capacity,
                  const uint8_t** out, DWORD* size) {
    *out = data;
    *size = stored;
    if (!compressed) return 1;
    if (unpacked > *capacity) {
        *capacity = unpacked;
        free(*buffer);
        *buffer = malloc(*capacity);
    }
    uLongf length = unpacked;
    if (!*buffer || uncompress(*buffer, &length, data, stored) != Z_OK)
        return 0;
    *out = *buffer;
    *size = (DWORD)length;
    return 1;
}

/* The bytes the installation adds up for its uninstall entry's size. */
static uint64_t installedBytes;

/* Inflates and writes every "/files/" entry of a version 2 package, then
 * the English licence text as license.txt. */
static int extractPayload(const uint8_t* package, uint32_t length,
                          const char* target) {
    static const char LicenseEntry[] = "/res/license_english";
    static const char Magic[12] = {'D', 'A', 'F', 0,   'L', 'I',
                                   'S', 'T', 'R', 'E', 'V', '2'};
    if (length < 48 || memcmp(package, Magic, 12) != 0) return 0;
    const uint32_t dataStart = le32(package + 12);
    const uint32_t count = le32(package + 44);
    const uint8_t* p = package + 48;
    const uint8_t* end = package + dataStart;
    size_t rootLength = strlen(target) + 1;
    uLongf capacity = 1 << 20;
    uint8_t* buffer = malloc(capacity);
    char path[MAX_PATH * 2], folder[MAX_PATH * 2], lastMade[MAX_PATH * 2] = "";
    const uint8_t* license = NULL;
    uint32_t licenseStored = 0, licenseUnpacked = 0;
    int licenseCompressed = 0;
    for (uint32_t i = 0; i < count && p + 14 <= end; ++i) {
        const uint16_t flags = (uint16_t)(p[0] | p[1] << 8);
        p += 2;
        const char* name = NULL;
        if (flags & 2) {
            p += 4;
        } else {
            name = (const char*)p;
            while (p < end && *p) ++p;
            ++p;
        }
        const uint32_t offset = le32(p), stored = le32(p + 4),
                       unpacked = le32(p + 8);
        p += 12;
        if (name && strcmp(name, LicenseEntry) == 0) {
            license = package + dataStart + offset;
            licenseStored = stored;
            licenseUnpacked = unpacked;
            licenseCompressed = flags & 1;
        }
        if (!name || strncmp(name, "/files/", 7) != 0) continue;
        snprintf(path, sizeof path, "%s\\%s", target, name + 7);
        for (char* c = path; *c; ++c)
            if (*c == '/') *c = '\\';
        strcpy(folder, path);
        *strrchr(folder, '\\') = '\0';
        createFolders(folder, rootLength, lastMade);
        const uint8_t* data;
        DWORD size;
        if (!unpack(package + dataStart + offset, stored, unpacked, flags & 1,
                    &buffer, &capacity, &data, &size))
            return 0;
        if (!writeWhole(path, data, size)) {
            fprintf(stderr, "bench_floor: cannot write %s\n", path);
            return 0;
        }
        installedBytes += size;
    }
    if (license) {
        const uint8_t* data;
        DWORD size;
        snprintf(path, sizeof path, "%s\\license.txt", target);
        if (!unpack(license, licenseStored, licenseUnpacked, licenseCompressed,
                    &buffer, &capacity, &data, &size) ||
            !writeWhole(path, data, size))
            return 0;
        installedBytes += size;
    }
    free(buffer);
    return 1;
}

/* The sample's options ask for the audio runtime: its installer, carried
 * among the files, runs quietly and the installation waits for it, as the
 * setup's does; it goes afterwards. The empty folders the player fills
 * later are made beside it. */
static void finishFiles(const char* target) {
    static const char* const Folders[] = {"skins", "vis"};
    char path[MAX_PATH], command[MAX_PATH + 8];
    /* The plug-in an older version left behind. */
    snprintf(path, sizeof path, "%s\\system\\mpg.lyp", target);
    DeleteFileA(path);
    for (size_t i = 0; i < sizeof Folders / sizeof *Folders; ++i) {
        snprintf(path, sizeof path, "%s\\%s", target, Folders[i]);
        CreateDirectoryA(path, NULL);
    }
    snprintf(path, sizeof path, "%s\\temp\\wmaudioredist.exe", target);
    snprintf(command, sizeof command, "\"%s\" /q", path);
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (CreateProcessA(path, command, NULL, NULL, FALSE, 0, NULL, NULL,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    DeleteFileA(path);
}

static int saveLink(const char* folder, const char* name, const char* target,
                    const char* description, const char* workingFolder) {
    IShellLinkA* link = NULL;
    IPersistFile* file = NULL;
    char path[MAX_PATH];
    WCHAR wide[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", folder, name);
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
    if (FAILED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
                                &IID_IShellLinkA, (void**)&link)))
        return 0;
    int ok = SUCCEEDED(IShellLinkA_SetPath(link, target)) &&
             SUCCEEDED(IShellLinkA_SetDescription(link, description)) &&
             SUCCEEDED(IShellLinkA_SetWorkingDirectory(link, workingFolder)) &&
             SUCCEEDED(IShellLinkA_QueryInterface(link, &IID_IPersistFile,
                                                  (void**)&file)) &&
             SUCCEEDED(IPersistFile_Save(file, wide, TRUE));
    if (file) IPersistFile_Release(file);
    IShellLinkA_Release(link);
    return ok;
}

static void saveUrl(const char* folder, const char* name, const char* url) {
    char path[MAX_PATH], text[512];
    snprintf(path, sizeof path, "%s\\%s", folder, name);
    int length =
        snprintf(text, sizeof text, "[InternetShortcut]\r\nURL=%s\r\n", url);
    writeWhole(path, text, (DWORD)length);
}

static int saveLinks(const char* target) {
    static const char* const Group[][3] = {
        {"Lyrenta.lnk", "Lyrenta.exe", "Start Lyrenta"},
        {"Lyrenta Readme Info.lnk", "readme.htm", "Lyrenta Readme Info"},
        {"What's New in Lyrenta.lnk", "whatsnew.htm", "What's New in Lyrenta"},
        {"Lyrenta License.lnk", "license.txt", "Lyrenta License"},
        {"Lyrenta Hotkeys.lnk", "hotkeys.htm", "Lyrenta Hotkeys"},
        {"Lyrenta Commandline.lnk", "cmndline.htm", "Lyrenta Commandline"},
        {"Uninstall Lyrenta.lnk", "uninstall.exe", "Uninstall Lyrenta"},
    };
    /* The install options' link, through the distribution's redirect. */
    static const char Url[] =
        "https://redirect.kestrelworks.example/"
        "redirect.php3?category=nuvex&url=music.nuvex.example";
    char programs[MAX_PATH], desktop[MAX_PATH], group[MAX_PATH], file[MAX_PATH];
    if (FAILED(SHGetFolderPathA(NULL, CSIDL_PROGRAMS, NULL, 0, programs)) ||
        FAILED(
            SHGetFolderPathA(NULL, CSIDL_DESKTOPDIRECTORY, NULL, 0, desktop)))
        return 0;
    snprintf(group, sizeof group, "%s\\Lyrenta", programs);
    CreateDirectoryA(group, NULL);
    int ok = 1;
    for (size_t i = 0; i < sizeof Group / sizeof *Group; ++i) {
        snprintf(file, sizeof file, "%s\\%s", target, Group[i][1]);
        ok &= saveLink(group, Group[i][0], file, Group[i][2], target);
    }
    saveUrl(group, "Nuvex Music.url", Url);
    snprintf(file, sizeof file, "%s\\Lyrenta.exe", target);
    ok &= saveLink(desktop, "Start Lyrenta.lnk", file, "Start Lyrenta", target);
    saveUrl(desktop, "Nuvex Music.url", Url);
    return ok;
}

static void setValue(HKEY root, const char* key, const char* name, DWORD type,
                     const void* data, DWORD size) {
    HKEY opened;
    if (RegCreateKeyExA(root, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &opened,
                        NULL) != ERROR_SUCCESS)
        return;
    RegSetValueExA(opened, name, 0, type, (const BYTE*)data, size);
    RegCloseKey(opened);
}

static void setString(HKEY root, const char* key, const char* name,
                      const char* value) {
    setValue(root, key, name, REG_SZ, value, (DWORD)strlen(value) + 1);
}

static void setNumber(HKEY root, const char* key, const char* name,
                      DWORD value) {
    setValue(root, key, name, REG_DWORD, &value, sizeof value);
}

static const char Capabilities[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities";
static const char CapabilityTypes[] =
    "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities\\FileAssociations";

/* A file type taken over: the earlier handler kept under "Lyrenta_Old",
 * the player listed among the type's programs and its capabilities. */
static void associate(const char* extension, const char* progId, int listed) {
    char old[256], key[64];
    LONG size = sizeof old;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, extension, old, &size) ==
            ERROR_SUCCESS &&
        old[0] != '\0')
        setString(HKEY_CLASSES_ROOT, extension, "Lyrenta_Old", old);
    setString(HKEY_CLASSES_ROOT, extension, NULL, progId);
    if (!listed) return;
    snprintf(key, sizeof key, "%s\\OpenWithProgids", extension);
    setValue(HKEY_CLASSES_ROOT, key, progId, REG_NONE, NULL, 0);
    setString(HKEY_LOCAL_MACHINE, CapabilityTypes, extension, progId);
}

static void writeValues(const char* target) {
    static const char* const FileTypes[] = {".mp3", ".mp2", ".mp1", ".wav",
                                            ".mod", ".xm",  ".it",  ".s3m",
                                            ".669", ".cda", ".wma", ".wax"};
    static const char Prefs[] =
        "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
    char text[MAX_PATH * 2];
    setString(HKEY_CLASSES_ROOT, "Lyrenta.File", NULL, "Lyrenta File");
    snprintf(text, sizeof text, "%s\\Lyrenta.exe,3", target);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.File\\DefaultIcon", NULL, text);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.File\\shell", NULL, "Open");
    snprintf(text, sizeof text, "\"%s\\Lyrenta.exe\" \"%%1\"", target);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.File\\shell\\Play\\command", NULL,
              text);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.File\\shell\\Open\\command", NULL,
              text);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.PlayList", NULL, "Lyrenta Playlist");
    setString(HKEY_CLASSES_ROOT, "Lyrenta.PlayList\\shell\\Play\\command", NULL,
              text);
    snprintf(text, sizeof text, "%s\\Lyrenta.exe,4", target);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.PlayList\\DefaultIcon", NULL, text);
    setString(HKEY_CLASSES_ROOT, "Lyrenta.PlayList\\shell", NULL, "Play");
    setString(HKEY_LOCAL_MACHINE, Capabilities, "ApplicationName", "Lyrenta");
    setString(HKEY_LOCAL_MACHINE, Capabilities, "ApplicationDescription",
              "Plays music files, playlists and audio CDs.");
    snprintf(text, sizeof text, "%s\\Lyrenta.exe,0", target);
    setString(HKEY_LOCAL_MACHINE, Capabilities, "ApplicationIcon", text);
    for (size_t i = 0; i < sizeof FileTypes / sizeof *FileTypes; ++i)
        associate(FileTypes[i], "Lyrenta.File", 1);
    associate(".pls", "Lyrenta.PlayList", 1);
    associate(".m3u", "Lyrenta.PlayList", 1);
    associate(".lgf", "Lyrenta.Skin", 0);
    setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications", "Lyrenta",
              Capabilities);
    /* The language of an unattended run without /LANG= is none chosen. */
    setString(HKEY_CURRENT_USER, Prefs, "LyrentaPath", target);
    setString(HKEY_CURRENT_USER, Prefs, "WindowState", "2");
    setString(HKEY_CURRENT_USER, Prefs, "Language", "");
    setString(HKEY_CURRENT_USER, Prefs, "WAONumBuffers", "9");
    setString(HKEY_CURRENT_USER, Prefs, "LoadPlaylist", "1");
    setString(HKEY_CURRENT_USER, Prefs, "distrover", "original");
    snprintf(text, sizeof text, "\"%s\\lystart.exe\" -nostick", target);
    setString(HKEY_CURRENT_USER,
              "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
              "LyrentaQuickStart", text);
    static const char Uninstall[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lyrenta15";
    setString(HKEY_LOCAL_MACHINE, Uninstall, "DisplayName", "Lyrenta");
    snprintf(text, sizeof text, "\"%s\\uninstall.exe\"", target);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "UninstallString", text);
    snprintf(text, sizeof text, "\"%s\\uninstall.exe\" /S", target);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "QuietUninstallString", text);
    snprintf(text, sizeof text, "%s\\Lyrenta.exe,0", target);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "DisplayIcon", text);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "DisplayVersion", "1.5.0");
    setString(HKEY_LOCAL_MACHINE, Uninstall, "Publisher", "Kestrelworks");
    setString(HKEY_LOCAL_MACHINE, Uninstall, "InstallLocation", target);
    SYSTEMTIME today;
    GetLocalTime(&today);
    snprintf(text, sizeof text, "%04u%02u%02u", today.wYear, today.wMonth,
             today.wDay);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "InstallDate", text);
    setString(HKEY_LOCAL_MACHINE, Uninstall, "URLInfoAbout",
              "https://redirect.kestrelworks.example/");
    setNumber(HKEY_LOCAL_MACHINE, Uninstall, "EstimatedSize",
              (DWORD)(installedBytes / 1024));
    setNumber(HKEY_LOCAL_MACHINE, Uninstall, "NoModify", 1);
    setNumber(HKEY_LOCAL_MACHINE, Uninstall, "NoRepair", 1);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: bench_floor SETUP FOLDER\n");
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD fileSize = GetFileSize(file, NULL);
    HANDLE mapping = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL);
    const uint8_t* image =
        mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : NULL;
    if (!image || fileSize < 24) return 2;
    const uint8_t* trailer = NULL;
    for (DWORD d = 24; d < fileSize && d < 4096 && !trailer; ++d)
        if (memcmp(image + fileSize - d, "LyrentaInstaller", 16) == 0)
            trailer = image + fileSize - d;
    if (!trailer || le32(trailer + 16) > (uint32_t)(trailer - image)) {
        fprintf(stderr, "bench_floor: %s is not a setup\n", argv[1]);
        return 2;
    }
    const uint32_t length = le32(trailer + 16);
    const uint8_t* package = trailer - length;
    makeCrcTables();
    if (crcOf(package, length) != le32(trailer + 20)) {
        fprintf(stderr, "bench_floor: CRC mismatch\n");
        return 2;
    }
    char target[MAX_PATH];
    snprintf(target, sizeof target, "%s", argv[2]);
    size_t n = strlen(target);
    if (n > 3 && target[n - 1] == '\\') target[n - 1] = '\0';
    CreateDirectoryA(target, NULL);
    if (!extractPayload(package, length, target)) return 1;
    finishFiles(target);
    CoInitialize(NULL);
    int linked = saveLinks(target);
    CoUninitialize();
    writeValues(target);
    return linked ? 0 : 1;
}
