#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The install record: what an installation did to the machine, one line per
// item, appended as the worker goes so that an interrupted installation
// still leaves a usable record. The uninstaller reads it to take back
// exactly that. A reinstallation appends to the same record, so the first
// installation's items (the handler a file type had before the player took
// it) stay readable behind the later ones.
//
// A line is a kind word and its fields, separated by single spaces, ended by
// "\n". Every field is escaped so that any byte round-trips: bytes outside
// printable ASCII, the space and "%" become "%" and two upper-case hex
// digits, and an empty field is written "-" (a field that is "-" itself is
// written "%2D"). The first line names the format and its version:
//
//   lyrenta-install-record 1
//   begin  DIR
//   file   PATH EXISTED SIZE TIME        (EXISTED 0 or 1; decimal numbers)
//   link   PATH EXISTED SIZE TIME
//   folder PATH
//   key    ROOT PATH                     (ROOT HKCU, HKLM or HKCR)
//   value  ROOT KEY NAME TYPE BYTES EXISTED OLDTYPE OLDBYTES
//                                        (OLDTYPE and OLDBYTES "-" when
//                                         EXISTED is 0; NAME "-" is the
//                                         default value)
//   shared PATH EXISTED
//   secret ROOT KEY NAME EXISTED         (a value whose data is a secret:
//                                         neither its data nor the data
//                                         it replaced is ever written here)
//   cut                                  (the line before it was cut short
//                                         by an interrupted run: it is no
//                                         item, whatever it reads as)
//
// Version 1 is the only version. Records of versions that wrote no
// "secret" lines read the same; a "value" line naming the proxy password
// (older records carried its data) is read as a "secret" line.
//
// The record is trusted only as far as its folder is protected: the data a
// "value" line says it replaced is written back only when the install
// note (install/InstallRecordNote.h) keeps it too, and "shared" lines only
// say where the note's raises are lowered. A record of a version that kept
// no note still reads: what its values replaced stays unwritten (a type's
// handler and the audio CD command come back from the values the registry
// keeps beside them), and the counts it raised are not lowered.
//
// This file is the format only: no file or registry calls, so that the
// logic is tested on the host. InstallRecordFile (Win32) appends lines to
// the record in the installation folder.

// Registry roots by the name the record gives them.
enum class RecordRoot {
    CurrentUser,   // "HKCU"
    LocalMachine,  // "HKLM"
    ClassesRoot,   // "HKCR"
};

// A value as the registry stores it: its type and exactly its stored bytes.
struct RecordValue {
    uint32_t type = 0;
    std::string bytes;

    bool operator==(const RecordValue& other) const {
        return type == other.type && bytes == other.bytes;
    }
    bool operator!=(const RecordValue& other) const {
        return !(*this == other);
    }
};

struct RecordItem {
    enum Kind {
        // An installation into `path` (the installation folder) begins.
        Begin,
        // A file written at `path`: `existedBefore`, and its `size` and
        // last-write `time` (a FILETIME as one number) right after writing.
        File,
        // A shell link (or internet shortcut) written at `path`; fields as
        // for File.
        Link,
        // A folder created at `path` (it did not exist).
        Folder,
        // A registry key created at `root`\`path` (it did not exist).
        Key,
        // The value `name` of `root`\`path` was set to `written`; before,
        // it held `previous` when `existedBefore`.
        Value,
        // The shared-library count of the library at `path` was raised by
        // one; `existedBefore` tells whether the count existed before.
        SharedLibrary,
        // The value `name` of `root`\`path` was set to a secret;
        // `existedBefore` tells whether the value was there.
        Secret,
    };

    Kind kind = Begin;
    std::string path;
    bool existedBefore = false;
    uint64_t size = 0;
    uint64_t time = 0;
    RecordRoot root = RecordRoot::CurrentUser;
    std::string name;
    RecordValue written;
    RecordValue previous;

    static RecordItem begin(const std::string& installDir);
    static RecordItem file(const std::string& path, bool existedBefore,
                           uint64_t size, uint64_t time);
    static RecordItem link(const std::string& path, bool existedBefore,
                           uint64_t size, uint64_t time);
    static RecordItem folder(const std::string& path);
    static RecordItem key(RecordRoot root, const std::string& path);
    // `previous` null: the value did not exist before.
    static RecordItem value(RecordRoot root, const std::string& path,
                            const std::string& name, const RecordValue& written,
                            const RecordValue* previous);
    static RecordItem sharedLibrary(const std::string& path,
                                    bool existedBefore);
    static RecordItem secret(RecordRoot root, const std::string& path,
                             const std::string& name, bool existedBefore);
};

// Whether a value of this name holds a secret whose data no record or log
// may carry (the player's proxy password).
bool isSecretValueName(const std::string& name);

// The first line of every record, without its "\n".
extern const char InstallRecordHeader[];
// What a run appends after a last line it found cut, "\n" before and after.
extern const char InstallRecordCutMark[];

// One item as its line, "\n" included.
std::string formatRecordLine(const RecordItem& item);
// One line without its "\n" (a "\r" before it is allowed); false when it is
// not a well-formed item.
bool parseRecordLine(const std::string& line, RecordItem* item);

// Results of parseInstallRecord.
enum RecordReadResult : int {
    RecordRead = 0,
    RecordEmpty = -1,     // no bytes at all
    RecordNoHeader = -2,  // the first line is not this format's header
    RecordDamaged = -3,   // a later line is not a well-formed item
};

// The whole record's text into its items, oldest first. A last line without
// its "\n" is the one an interrupted installation was writing: it is left
// out, and so is a line followed by "cut" (one a later run found so). Any other
// line that does not parse makes the whole record damaged; `badLine` (may be
// null) then receives its 1-based number.
int parseInstallRecord(const std::string& text, std::vector<RecordItem>* items,
                       int* badLine);

// One item as a line of the human-readable install log ("/LOG="): what
// happened, where, and for a registry value its data and the data it
// replaced. The player's proxy password is never shown, only that it was
// written.
std::string describeRecordItem(const RecordItem& item);

// The install note (install/InstallRecordNote.h) keeps, where only the
// installing account can write, what an uninstall may write back: the data
// of each value an installation replaced, and the raises of each shared
// library count. These are the names and data of its values.
//
// The name under which the data `item.previous` of a Value item is kept:
// "value ROOT KEY NAME DIGEST", key and name in lower case and escaped as
// record fields, DIGEST sixteen hex digits of the data. The same value
// replaced at different times keeps one entry per data it held.
std::string noteValueName(const RecordItem& item);
// A kept value's data: its type (four bytes, little-endian), then its bytes.
std::string noteValueData(const RecordValue& value);
// The name under which the raises of a shared library's count are kept:
// "shared PATH", the path in lower case and escaped.
std::string noteSharedName(const std::string& path);

// Field escaping, shared with other readers and writers of these lines.
std::string escapeRecordField(const std::string& field);
// False for a field with a "%" not followed by two hex digits.
bool unescapeRecordField(const std::string& field, std::string* out);
