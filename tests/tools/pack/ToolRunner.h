#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What one run of the built lyrenta-pack left behind.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool under test with stdout and stderr captured in files (so
// stderr is not a terminal), or with stderr on a pseudo-terminal. On Windows
// the tool ends its text lines in CR LF; they come back as LF, so that the
// tests compare one text on both builds (cat's bytes stay as they are).
// `input` names a file given as standard input (empty: the test's own).
ToolRun runTool(const std::vector<std::string>& args,
                const std::string& input = std::string());
#ifndef _WIN32
ToolRun runToolWithTerminal(const std::vector<std::string>& args);
// The same with stdout on the pseudo-terminal (its text comes back in out).
ToolRun runToolWithTerminalOutput(const std::vector<std::string>& args);
#endif

// A fresh directory for one test, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / relative, as a string for the tool's command line.
    std::string at(const std::string& relative) const;
    // Writes a file below the scratch directory, making its directories.
    void write(const std::string& relative, const std::string& bytes) const;
    void write(const std::string& relative,
               const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

// The sample payload as the Windows build stages it: a copy of sample/ below
// `scratch` at `relative`, with stand-ins (a few bytes) for the programs the
// Windows build compiles into it. Returns the copy's path.
std::filesystem::path stageSample(const ScratchDir& scratch,
                                  const std::string& relative);

// One line of `lyrenta-pack list`.
struct ListRow {
    unsigned index = 0;
    unsigned flags = 0;
    unsigned offset = 0;
    unsigned storedSize = 0;
    unsigned unpackedSize = 0;
    std::string name;
};
std::vector<ListRow> parseList(const std::string& out);

// Whether a message holds the words a test looks for.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string readBytes(const std::filesystem::path& path);
// Bytes that zlib cannot make smaller, the same on every run.
std::string noiseBytes(size_t count, uint32_t seed);
// Bytes that compress well.
std::string textBytes(size_t count, uint32_t seed);
// Every regular file below `root`, by path relative to it ("/a/b.txt").
std::vector<std::pair<std::string, std::string>> treeContents(
    const std::filesystem::path& root);
