#include "tools/pack/PayloadScanner.h"

#include <algorithm>
#include <system_error>
#include <type_traits>

#include "package/EntryName.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/ToolMessages.h"

namespace fs = std::filesystem;

namespace {

// The file name as entry-name bytes. False when it holds a character outside
// printable ASCII; on Windows such a character is replaced by "?", since a
// wide character has no single byte to stand for it.
bool componentText(const fs::path& component, std::string* text) {
    using Unit = fs::path::value_type;
    bool printable = true;
    text->clear();
    for (Unit unit : component.native()) {
        unsigned long code = std::is_same_v<Unit, char>
                                 ? (unsigned long)(unsigned char)unit
                                 : (unsigned long)unit;
        if (code < 0x20 || code > 0x7e) printable = false;
        if (std::is_same_v<Unit, char> || code <= 0x7e)
            text->push_back(char(code));
        else
            text->push_back('?');
    }
    return printable;
}

// A path for messages: bytes outside printable ASCII as \xHH.
std::string shown(const std::string& text) {
    std::string q = quoteName(text);
    return q.substr(1, q.size() - 2);
}

bool byName(const PayloadItem& a, const PayloadItem& b) {
    return a.name < b.name;
}

}  // namespace

PayloadScanner::PayloadScanner(const std::string& directory)
    : root_(directory),
      sharedRoot_(std::make_shared<const fs::path>(directory)),
      rootLabel_(directory) {
    while (rootLabel_.size() > 1 && rootLabel_.back() == '/')
        rootLabel_.pop_back();
}

PayloadScanner::~PayloadScanner() = default;

bool PayloadScanner::fail(const std::string& file, const std::string& what) {
    faultFile_ = file;
    fault_ = what;
    return false;
}

bool PayloadScanner::checkRoot() {
    std::error_code ec;
    if (fs::is_directory(root_, ec)) return true;
    return fail(rootLabel_, fs::exists(root_, ec) ? "not a directory"
                                                  : "no such directory");
}

bool PayloadScanner::walk(const fs::path& directory, const std::string& name,
                          const std::string& label, bool stored,
                          std::vector<PayloadItem>* out) {
    // The type the directory listing gave (a link is asked first, so the
    // others are never a link's target): no look-up per file where the
    // system's listing carries it.
    struct Child {
        std::string text;
        fs::path path;
        bool printable;
        bool link, folder, file;
        std::error_code typeFault;
        bool operator<(const Child& other) const { return text < other.text; }
    };
    std::error_code ec;
    std::vector<Child> children;
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        Child child;
        child.path = it->path();
        child.printable = componentText(child.path.filename(), &child.text);
        std::error_code& fault = child.typeFault;
        child.link = it->is_symlink(fault);
        child.folder = !fault && !child.link && it->is_directory(fault);
        child.file = !fault && !child.link && !child.folder &&
                     it->is_regular_file(fault);
        children.push_back(std::move(child));
    }
    if (ec) return fail(label, "cannot read the directory: " + ec.message());
    // Walk in a fixed order, so that the first fault reported is always the
    // same one.
    std::sort(children.begin(), children.end());
    for (Child& child : children) {
        std::string childName = name + "/" + child.text;
        std::string childLabel = label + "/" + shown(child.text);
        if (!child.printable)
            return fail(childLabel,
                        "name holds a byte outside printable ASCII");
        if (child.typeFault)
            return fail(childLabel,
                        "cannot be examined: " + child.typeFault.message());
        if (child.link) return fail(childLabel, "symbolic link");
        if (child.folder) {
            if (!walk(child.path, childName, childLabel, stored, out))
                return false;
            continue;
        }
        if (!child.file) return fail(childLabel, "not a regular file");
        PayloadItem item;
        item.relative = childName.substr(1);
        item.name = std::move(childName);
        item.source = std::move(child.path);
        item.root = sharedRoot_;
        item.origin = childLabel;
        item.label = std::move(childLabel);
        item.stored = stored;
        out->push_back(std::move(item));
    }
    return true;
}

bool PayloadScanner::scanAll() {
    items_.clear();
    if (!checkRoot()) return false;
    if (!walk(root_, "", rootLabel_, false, &items_)) return false;
    std::sort(items_.begin(), items_.end(), byName);
    return checkNames();
}

// A symbolic link anywhere on the way from the payload directory to the file
// is refused, as the walk refuses it.
bool PayloadScanner::checkLinks(const std::string& path,
                                const std::string& origin) {
    fs::path at = root_;
    std::string label = rootLabel_;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        at /= segment;
        label += "/" + segment;
        std::error_code ec;
        fs::file_status status = fs::symlink_status(at, ec);
        if (fs::is_symlink(status)) return fail(label, "symbolic link");
        if (!fs::exists(status))
            return fail(origin, quoteName("/" + path) +
                                    ": no such file below " + rootLabel_);
        start = end + 1;
    }
    return true;
}

bool PayloadScanner::addLine(const std::string& manifestPath,
                             const ManifestLine& line) {
    std::string origin = manifestPath + ":" + std::to_string(line.lineNumber);
    std::string name = "/" + line.path;
    // A numbered entry has no name, but its path must still stay inside the
    // payload directory.
    const char* fault =
        line.numbered ? entryname::pathFault(name) : entryname::packFault(name);
    if (fault) return fail(origin, quoteName(name) + ": " + fault);
    if (!checkLinks(line.path, origin)) return false;
    fs::path source = root_ / fs::path(line.path);
    std::string label = rootLabel_ + "/" + line.path;
    std::error_code ec;
    fs::file_status status = fs::status(source, ec);
    if (fs::is_directory(status)) {
        if (line.numbered)
            return fail(origin, quoteName(name) +
                                    ": a numbered entry must be a "
                                    "file, not a directory");
        std::vector<PayloadItem> found;
        if (!walk(source, name, label, line.stored, &found)) return false;
        std::sort(found.begin(), found.end(), byName);
        for (PayloadItem& item : found) {
            item.origin = origin;
            items_.push_back(std::move(item));
        }
        return true;
    }
    if (!fs::is_regular_file(status)) return fail(label, "not a regular file");
    PayloadItem item;
    item.numbered = line.numbered;
    item.number = line.number;
    if (!line.numbered) item.name = name;
    item.source = source;
    item.root = sharedRoot_;
    item.relative = line.path;
    item.label = label;
    item.origin = origin;
    item.stored = line.stored;
    items_.push_back(item);
    return true;
}

bool PayloadScanner::scanManifest(const std::string& manifestPath) {
    items_.clear();
    if (!checkRoot()) return false;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(fs::path(manifestPath), &bytes, &why))
        return fail(manifestPath, why);
    std::vector<ManifestLine> lines;
    int faultLine = 0;
    if (!Manifest::parse(std::string(bytes.begin(), bytes.end()), &lines,
                         &faultLine, &why))
        return fail(manifestPath + ":" + std::to_string(faultLine), why);
    for (const ManifestLine& line : lines)
        if (!addLine(manifestPath, line)) return false;
    return checkNames();
}

// Names are checked once all are known: two names agreeing but for letter
// case would overwrite each other on a Windows disk, and a file whose name
// agrees that way with a directory of another entry could not be written.
bool PayloadScanner::checkNames() {
    entryname::NameClashes clashes;
    for (const PayloadItem& item : items_) {
        if (item.numbered) continue;
        if (const char* fault = entryname::packFault(item.name))
            return fail(item.label, quoteName(item.name) + ": " + fault);
        std::string part, earlier;
        switch (clashes.add(item.name, &part, &earlier)) {
        case entryname::NameClashes::NoClash: break;
        case entryname::NameClashes::SameName:
        case entryname::NameClashes::FileAndDirectory:
            return fail(item.origin, quoteName(part) + ": listed twice");
        case entryname::NameClashes::CaseOnly:
            return fail(item.origin, quoteName(part) + " and " +
                                         quoteName(earlier) +
                                         " differ only in letter case");
        }
    }
    return true;
}
