/*
 * Loads the XML documents of the tests and builds InstallOptions from their bytes. A path is taken
 * below the directory named by LYRENTA_SOURCE_DIR, read whole into a string, and passed on as
 * pointer and length. An unset variable or unreadable file gives an empty text, not an error.
 */
#include "OptionsDocuments.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

std::string readWholeFile(const std::string& path) {
    std::string content;
    // Binary mode keeps CRLF pairs as they are in the file.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return content;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        content.append(chunk, got);
    std::fclose(file);
    return content;
}

std::string readSourceFile(const std::string& relativePath) {
    const char* root = std::getenv("LYRENTA_SOURCE_DIR");
    if (root == nullptr) return std::string();
    return readWholeFile(std::string(root) + "/" + relativePath);
}

std::unique_ptr<InstallOptions> optionsFromText(const std::string& text) {
    return std::unique_ptr<InstallOptions>(
        new InstallOptions(reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<uint32_t>(text.size())));
}

std::unique_ptr<InstallOptions> optionsFromFile(const char* relativePath) {
    return optionsFromText(readSourceFile(relativePath));
}
