#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/pack/Manifest.h"

// One file to pack.
struct PayloadItem {
    bool numbered = false;
    uint32_t number = 0;
    std::string name;  // "/" and the path below the payload directory
    std::filesystem::path source;
    // The payload directory and the path below it ("a/b.txt"): the packer
    // reads the file through them, never following a link on the way. The
    // directory is one object for every item of a scan.
    std::shared_ptr<const std::filesystem::path> root;
    std::string relative;
    std::string label;   // the source as messages show it
    std::string origin;  // where it was asked for: the label or "MANIFEST:LINE"
    bool stored = false;  // never compressed
};

// Finds the files of a payload directory and checks, before anything is
// read or written, that each can become an entry the setup can write back:
// the name rules of EntryName, no two names that land on one file of a
// Windows disk, no symbolic links, nothing but regular files.
class PayloadScanner {
public:
    explicit PayloadScanner(const std::string& directory);
    virtual ~PayloadScanner();

    // Every regular file below the directory, sorted by name bytes.
    bool scanAll();
    // Exactly the files the manifest lists, in its order.
    bool scanManifest(const std::string& manifestPath);

    const std::vector<PayloadItem>& items() const { return items_; }
    // The file the first fault concerns and what is wrong with it.
    const std::string& faultFile() const { return faultFile_; }
    const std::string& fault() const { return fault_; }

private:
    bool walk(const std::filesystem::path& directory, const std::string& name,
              const std::string& label, bool stored,
              std::vector<PayloadItem>* out);
    bool addLine(const std::string& manifestPath, const ManifestLine& line);
    bool checkRoot();
    bool checkLinks(const std::string& path, const std::string& origin);
    bool checkNames();
    bool fail(const std::string& file, const std::string& what);

    std::filesystem::path root_;
    std::shared_ptr<const std::filesystem::path> sharedRoot_;
    std::string rootLabel_;
    std::vector<PayloadItem> items_;
    std::string faultFile_;
    std::string fault_;
};
