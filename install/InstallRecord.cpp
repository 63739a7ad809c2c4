/*
 * Converts between installation items and their lines of text, with no state kept between calls.
 * The RecordItem factories fill in the fields a kind uses, formatRecordLine writes them out, and
 * parseInstallRecord cuts a whole record into lines and hands them to parseRecordLine, which
 * accepts the same field order back. Both directions share the kind words, root names and field
 * escaping, so a change to one side has to be made on the other. The note functions derive lookup
 * names and data from the same items, and describeRecordItem words an item for people, leaving a
 * secret's data out.
 */
#include "install/InstallRecord.h"

#include <cstdlib>

#include "core/TemplateFormat.h"
#include "settings/RegistryNames.h"

// Compared as a whole when a record is read, so with any other text here the records already
// written would come back as RecordNoHeader.
const char InstallRecordHeader[] = "lyrenta-install-record 1";
// The leading newline ends the line that was cut short, which puts the mark on a line of its own.
// The word between the newlines has to equal WordCut, which isCutMark looks for.
const char InstallRecordCutMark[] = "\ncut\n";

namespace {

// These words are stored in records on disk, and "value" and "shared" also begin the note's names.
// Changing one leaves existing lines unreadable or existing note entries unfound.
constexpr char WordBegin[] = "begin";
constexpr char WordFile[] = "file";
constexpr char WordLink[] = "link";
constexpr char WordFolder[] = "folder";
constexpr char WordKey[] = "key";
constexpr char WordValue[] = "value";
constexpr char WordShared[] = "shared";
constexpr char WordSecret[] = "secret";
constexpr char WordCut[] = "cut";

// Stands for an empty field, since nothing at all between two spaces would be refused when read
// back.
constexpr char EmptyField[] = "-";

const char* rootName(RecordRoot root) {
    switch (root) {
    case RecordRoot::CurrentUser: return "HKCU";
    case RecordRoot::LocalMachine: return "HKLM";
    case RecordRoot::ClassesRoot: return "HKCR";
    }
    return "HKCU";
}

// Tries the names rootName gives, so the two cannot drift apart. The match is exact, and `root` is
// left alone when none fits.
bool parseRoot(const std::string& field, RecordRoot* root) {
    for (RecordRoot candidate :
         {RecordRoot::CurrentUser, RecordRoot::LocalMachine,
          RecordRoot::ClassesRoot}) {
        if (field == rootName(candidate)) {
            *root = candidate;
            return true;
        }
    }
    return false;
}

// Registry names compare without regard to case.
std::string foldName(const std::string& name) {
    // Folds A to Z only and leaves other bytes as they are, so the result does not depend on a
    // locale. Note names are built from it and must come out the same in every run.
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Plain decimal digits only: a sign, a space or an empty number is damage.
bool parseNumber(const std::string& field, uint64_t limit, uint64_t* out) {
    // Twenty digits is the length of the largest 64-bit number, 18446744073709551615.
    if (field.empty() || field.size() > 20) return false;
    uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = uint64_t(c - '0');
        // Tests value * 10 + digit against the limit without computing it, as the product could
        // wrap. With limit 4294967295 and value 429496729, digit 5 gives 4294967290 / 10 =
        // 429496729 and passes, while digit 6 gives 428-ended 429496728 and is refused. The limit
        // must be at least 9, or the subtraction itself would wrap.
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *out = value;
    return true;
}

bool parseFlag(const std::string& field, bool* out) {
    if (field != "0" && field != "1") return false;
    *out = field == "1";
    return true;
}

// Returns at least one field, even for an empty line, so callers may read the first without a
// check. Two spaces in a row yield an empty field between them, which unescapeRecordField then
// refuses.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        if (space == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, space - start));
        start = space + 1;
    }
}

void appendNumber(std::string* line, uint64_t value) {
    *line += ' ';
    appendDecimal(line, value);
}

void appendField(std::string* line, const std::string& field) {
    *line += ' ';
    *line += escapeRecordField(field);
}

}  // namespace

// Both sides are folded because the registry would treat another spelling of the name as the same
// value.
bool isSecretValueName(const std::string& name) {
    return foldName(name) == foldName(RegValueWebProxyPassword);
}

RecordItem RecordItem::begin(const std::string& installDir) {
    RecordItem item;
    item.kind = Begin;
    item.path = installDir;
    return item;
}

RecordItem RecordItem::file(const std::string& path, bool existedBefore,
                            uint64_t size, uint64_t time) {
    RecordItem item;
    item.kind = File;
    item.path = path;
    item.existedBefore = existedBefore;
    item.size = size;
    item.time = time;
    return item;
}

RecordItem RecordItem::link(const std::string& path, bool existedBefore,
                            uint64_t size, uint64_t time) {
    RecordItem item = file(path, existedBefore, size, time);
    item.kind = Link;
    return item;
}

RecordItem RecordItem::folder(const std::string& path) {
    RecordItem item;
    item.kind = Folder;
    item.path = path;
    return item;
}

RecordItem RecordItem::key(RecordRoot root, const std::string& path) {
    RecordItem item;
    item.kind = Key;
    item.root = root;
    item.path = path;
    return item;
}

RecordItem RecordItem::value(RecordRoot root, const std::string& path,
                             const std::string& name,
                             const RecordValue& written,
                             const RecordValue* previous) {
    RecordItem item;
    item.kind = Value;
    item.root = root;
    item.path = path;
    item.name = name;
    item.written = written;
    // Without a previous value, existedBefore stays false and `previous` keeps its default, type 0
    // and no bytes. An existing but empty value is therefore still told apart from a missing one.
    if (previous != nullptr) {
        item.existedBefore = true;
        item.previous = *previous;
    }
    return item;
}

RecordItem RecordItem::sharedLibrary(const std::string& path,
                                     bool existedBefore) {
    RecordItem item;
    item.kind = SharedLibrary;
    item.path = path;
    item.existedBefore = existedBefore;
    return item;
}

RecordItem RecordItem::secret(RecordRoot root, const std::string& path,
                              const std::string& name, bool existedBefore) {
    RecordItem item;
    item.kind = Secret;
    item.root = root;
    item.path = path;
    item.name = name;
    item.existedBefore = existedBefore;
    return item;
}

std::string escapeRecordField(const std::string& field) {
    if (field.empty()) return EmptyField;
    // A field that really is "-" would otherwise read back as empty.
    if (field == EmptyField) return "%2D";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(field.size());
    // The byte is taken as unsigned so that those from 0x80 up meet the range test and give a
    // shift within the digit table. "C:\My Dir" becomes "C:\My%20Dir"; a newline becomes "%0A",
    // which keeps an item on one line.
    for (unsigned char c : field) {
        if (c <= ' ' || c >= 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool unescapeRecordField(const std::string& field, std::string* out) {
    out->clear();
    if (field.empty()) return false;  // two spaces in a row: not written so
    if (field == EmptyField) return true;
    for (size_t i = 0; i < field.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == '%') {
            // Both digits must lie inside the field: for "%4" the size is 2 and 0 + 2 reaches it,
            // so the field is refused, while "%41" has size 3 and passes.
            if (i + 2 >= field.size()) return false;
            int high = hexDigit(field[i + 1]);
            int low = hexDigit(field[i + 2]);
            if (high < 0 || low < 0) return false;
            *out += char(high * 16 + low);
            i += 2;
        } else if (c <= ' ' || c >= 0x7F) {
            // Never written unescaped: the line was changed or damaged.
            return false;
        } else {
            *out += char(c);
        }
    }
    return true;
}

std::string formatRecordLine(const RecordItem& item) {
    std::string line;
    switch (item.kind) {
    case RecordItem::Begin:
        line = WordBegin;
        appendField(&line, item.path);
        break;
    case RecordItem::File:
    case RecordItem::Link:
        line = item.kind == RecordItem::File ? WordFile : WordLink;
        appendField(&line, item.path);
        appendNumber(&line, item.existedBefore ? 1 : 0);
        appendNumber(&line, item.size);
        appendNumber(&line, item.time);
        break;
    case RecordItem::Folder:
        line = WordFolder;
        appendField(&line, item.path);
        break;
    case RecordItem::Key:
        line = WordKey;
        line += ' ';
        line += rootName(item.root);
        appendField(&line, item.path);
        break;
    case RecordItem::Value:
        line = WordValue;
        line += ' ';
        line += rootName(item.root);
        appendField(&line, item.path);
        appendField(&line, item.name);
        appendNumber(&line, item.written.type);
        appendField(&line, item.written.bytes);
        appendNumber(&line, item.existedBefore ? 1 : 0);
        if (item.existedBefore) {
            appendNumber(&line, item.previous.type);
            appendField(&line, item.previous.bytes);
        } else {
            // Placeholders keep the line at nine fields whether or not there was an earlier value,
            // which is the count parseRecordLine insists on.
            line += " - -";
        }
        break;
    case RecordItem::SharedLibrary:
        line = WordShared;
        appendField(&line, item.path);
        appendNumber(&line, item.existedBefore ? 1 : 0);
        break;
    case RecordItem::Secret:
        line = WordSecret;
        line += ' ';
        line += rootName(item.root);
        appendField(&line, item.path);
        appendField(&line, item.name);
        appendNumber(&line, item.existedBefore ? 1 : 0);
        break;
    }
    line += '\n';
    return line;
}

// Everything is read into a local item and copied out only at the end, so a refused line leaves
// `item` untouched.
bool parseRecordLine(const std::string& text, RecordItem* item) {
    std::string line = text;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = splitFields(line);
    const std::string& word = f[0];
    RecordItem parsed;
    uint64_t number = 0;
    // In each branch the field count is tested first; the short-circuit then keeps the later
    // indexes within the vector.
    if (word == WordBegin || word == WordFolder) {
        if (f.size() != 2 || !unescapeRecordField(f[1], &parsed.path))
            return false;
        parsed.kind =
            word == WordBegin ? RecordItem::Begin : RecordItem::Folder;
    } else if (word == WordFile || word == WordLink) {
        if (f.size() != 5 || !unescapeRecordField(f[1], &parsed.path) ||
            !parseFlag(f[2], &parsed.existedBefore) ||
            !parseNumber(f[3], UINT64_MAX, &parsed.size) ||
            !parseNumber(f[4], UINT64_MAX, &parsed.time))
            return false;
        parsed.kind = word == WordFile ? RecordItem::File : RecordItem::Link;
    } else if (word == WordKey) {
        if (f.size() != 3 || !parseRoot(f[1], &parsed.root) ||
            !unescapeRecordField(f[2], &parsed.path))
            return false;
        parsed.kind = RecordItem::Key;
    } else if (word == WordValue) {
        if (f.size() != 9 || !parseRoot(f[1], &parsed.root) ||
            !unescapeRecordField(f[2], &parsed.path) ||
            !unescapeRecordField(f[3], &parsed.name) ||
            !parseNumber(f[4], UINT32_MAX, &number) ||
            !unescapeRecordField(f[5], &parsed.written.bytes) ||
            !parseFlag(f[6], &parsed.existedBefore))
            return false;
        parsed.written.type = uint32_t(number);
        if (parsed.existedBefore) {
            if (!parseNumber(f[7], UINT32_MAX, &number) ||
                !unescapeRecordField(f[8], &parsed.previous.bytes))
                return false;
            parsed.previous.type = uint32_t(number);
        } else if (f[7] != EmptyField || f[8] != EmptyField) {
            return false;
        }
        parsed.kind = RecordItem::Value;
        // Older records carried the password's data: it is never used.
        if (isSecretValueName(parsed.name)) {
            // The item is built anew from root, path, name and flag, so the data parsed into
            // `written` and `previous` does not reach the caller. The name test ignores case, like
            // the registry.
            parsed = RecordItem::secret(parsed.root, parsed.path, parsed.name,
                                        parsed.existedBefore);
        }
    } else if (word == WordSecret) {
        if (f.size() != 5 || !parseRoot(f[1], &parsed.root) ||
            !unescapeRecordField(f[2], &parsed.path) ||
            !unescapeRecordField(f[3], &parsed.name) ||
            !parseFlag(f[4], &parsed.existedBefore))
            return false;
        parsed.kind = RecordItem::Secret;
    } else if (word == WordShared) {
        if (f.size() != 3 || !unescapeRecordField(f[1], &parsed.path) ||
            !parseFlag(f[2], &parsed.existedBefore))
            return false;
        parsed.kind = RecordItem::SharedLibrary;
    } else {
        return false;
    }
    *item = parsed;
    return true;
}

namespace {

// Whether the line starting at `start` is the cut mark.
bool isCutMark(const std::string& text, size_t start) {
    // At the end of the text the search finds nothing, so a last line with no successor is not
    // taken for a cut one.
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line == WordCut;
}

}  // namespace

int parseInstallRecord(const std::string& text, std::vector<RecordItem>* items,
                       int* badLine) {
    // Cleared first, so on every result but RecordRead the caller holds an empty list.
    items->clear();
    if (badLine != nullptr) *badLine = 0;
    if (text.empty()) return RecordEmpty;
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The line being written when the installation stopped.
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Tested before the line is parsed, because a cut line can still look whole: "file C:\a 0
        // 120 99" may be the start of a time with more digits, and would give an item with the
        // wrong time.
        if (number > 1 && isCutMark(text, start)) {
            // A later run found this line cut short: no item.
            start = text.find('\n', start) + 1;
            // The mark is counted as a line too, so that a later `badLine` matches the line's
            // place in the file.
            ++number;
            continue;
        }
        if (number == 1) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // An exact match, so a header with another version number is turned away before any
            // item is read.
            if (line != InstallRecordHeader) return RecordNoHeader;
            continue;
        }
        RecordItem item;
        if (!parseRecordLine(line, &item)) {
            if (badLine != nullptr) *badLine = number;
            // One damaged line discards the items read before it, so a caller cannot act on part
            // of a record.
            items->clear();
            return RecordDamaged;
        }
        items->push_back(item);
    }
    // The text had bytes but no newline, so even the header was never finished.
    if (number == 0) return RecordNoHeader;
    return RecordRead;
}

namespace {

// FNV-1a: only tells apart the entries of one value; the uninstaller
// compares the kept data itself.
std::string digestText(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char hex[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the last digit backwards, four bits at a time, which keeps leading zeros: a hash
    // of 0x1f gives fourteen zeros and then "1f". The length is thus the same for every value.
    for (int i = 15; i >= 0; --i, hash >>= 4) text[size_t(i)] = hex[hash & 0xF];
    return text;
}

}  // namespace

// Putting the type in front makes equal bytes of different types differ, in the kept data and in
// the digest taken from it. Type 4 comes out as the bytes 04 00 00 00.
std::string noteValueData(const RecordValue& value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[size_t(i)] = char(value.type >> (8 * i));
    return data + value.bytes;
}

// The digest covers `previous`, not `written`, so the name can be worked out again from a parsed
// Value line. Key and name are folded before escaping, so spellings that differ only in case lead
// to the same entry.
std::string noteValueName(const RecordItem& item) {
    std::string name = WordValue;
    name += ' ';
    name += rootName(item.root);
    name += ' ';
    name += escapeRecordField(foldName(item.path));
    name += ' ';
    name += escapeRecordField(foldName(item.name));
    name += ' ';
    name += digestText(noteValueData(item.previous));
    return name;
}

// Folded so that two installations naming the library in different case find the same entry.
std::string noteSharedName(const std::string& path) {
    std::string name = WordShared;
    name += ' ';
    name += escapeRecordField(foldName(path));
    return name;
}

namespace {

// REG_SZ and REG_EXPAND_SZ as their text (up to a NUL), a 4-byte REG_DWORD
// as its number, anything else by its type and size.
std::string describeValueData(const RecordValue& value) {
    // The registry type numbers are spelled out because this code includes no Windows header.
    constexpr uint32_t TypeString = 1, TypeExpandString = 2, TypeDword = 4;
    if (value.type == TypeString || value.type == TypeExpandString) {
        std::string text = "\"";
        // When the data holds no NUL, find returns npos and append takes all of it.
        text.append(value.bytes, 0, value.bytes.find('\0'));
        text += '"';
        return text;
    }
    if (value.type == TypeDword && value.bytes.size() == 4) {
        uint32_t number = 0;
        // Stored lowest byte first, so the loop starts at the top one: 2C 01 00 00 builds up 0, 0,
        // 1 and then 0x12C, which is 300.
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | uint8_t(value.bytes[size_t(i)]);
        return std::to_string(number);
    }
    std::string text = std::to_string(value.bytes.size());
    text += " bytes of type ";
    text += std::to_string(value.type);
    return text;
}

}  // namespace

std::string describeRecordItem(const RecordItem& item) {
    // Only these kinds carry a root that means anything; for the others it is just the default and
    // must not be printed.
    const bool registry = item.kind == RecordItem::Key ||
                          item.kind == RecordItem::Value ||
                          item.kind == RecordItem::Secret;
    std::string line;
    switch (item.kind) {
    case RecordItem::Begin: line = "installation into "; break;
    case RecordItem::File: line = "file written: "; break;
    case RecordItem::Link: line = "link created: "; break;
    case RecordItem::Folder: line = "folder created: "; break;
    case RecordItem::Key: line = "registry key created: "; break;
    case RecordItem::Value:
    case RecordItem::Secret: line = "registry value written: "; break;
    case RecordItem::SharedLibrary:
        line = "shared library count raised: ";
        break;
    default: return line;
    }
    if (registry) {
        line += rootName(item.root);
        line += '\\';
    }
    line += item.path;
    if ((item.kind == RecordItem::File || item.kind == RecordItem::Link) &&
        item.existedBefore)
        line += " (replaced)";
    if (item.kind != RecordItem::Value && item.kind != RecordItem::Secret)
        return line;
    line += " \"";
    line += item.name;
    line += '"';
    // Parsing already turns a value of this name into a Secret, but an item made directly with
    // RecordItem::value can still be of kind Value, so the name is tested as well.
    if (item.kind == RecordItem::Secret || isSecretValueName(item.name)) {
        line += " (its data not shown)";
        return line;
    }
    line += " = ";
    line += describeValueData(item.written);
    if (item.existedBefore) {
        line += ", was ";
        line += describeValueData(item.previous);
    } else {
        line += ", new";
    }
    return line;
}
