#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/ArgParser.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/ToolMessages.h"

// What `pack` and `build` need to make a package of a directory.
struct PackOptions {
    std::string directory;
    std::string manifest;  // empty: every file below the directory
    int level = 9;
    unsigned jobs = 0;           // 0: one thread per core
    std::string label = "pack";  // names the work on the progress line
    bool listEntries = true;     // one line per entry with -v
    ToolOutput toolOutput;       // what the run says besides its faults
    // The file the package goes to: refused when it is one of the inputs,
    // which writing it would replace.
    std::string output;
};

// What a build made, for the summary line.
struct PackSummary {
    size_t entries = 0;
    uint64_t bytesIn = 0;        // payload bytes read
    uint64_t packageLength = 0;  // bytes of the package written
    uint64_t headLength = 0;     // its header and directory; 0: not known
};

// "LABEL: N entries, IN bytes in, OUT bytes out (R%)" on stderr, unless -q;
// OUT is the package, and a setup's whole length follows when not 0.
void printSummary(const ToolOutput& toolOutput, const std::string& label,
                  const PackSummary& summary, uint64_t setupLength);

// Scans the payload, refuses what cannot become an entry, then compresses on
// all cores while it streams the entries into a sink; the header and the
// directory are written last, in front of the data. The sink is a temporary
// file (or memory), so nothing the user asked for is written unless every
// step succeeds.
class PackageBuilder {
public:
    // The options --level, --manifest and --jobs, for an ArgParser.
    static void addOptionRules(std::vector<OptionRule>* rules);
    // Whether the parsed command line gave any of them.
    static bool anyOptionGiven(const ArgParser& args);
    // Also takes what the common options set. False with the reason when a
    // value is bad.
    static bool readOptions(const ArgParser& args, PackOptions* options,
                            std::string* why);

    explicit PackageBuilder(const PackOptions& options);
    virtual ~PackageBuilder();

    // Writes the package into `sink` from `base` on. ExitOk, or ExitFault
    // after reporting the fault.
    int build(PackageSink& sink, uint64_t base, PackSummary* summary);
    // The package in memory.
    int build(std::vector<uint8_t>* package);

private:
    PackOptions options_;
};

// "OUTPUT: is also an input (INPUT)..." on stderr; returns ExitFault.
int reportOutputIsInput(const std::string& output, const std::string& input);

constexpr char OptionLevel[] = "--level";
constexpr char OptionManifest[] = "--manifest";
constexpr char OptionJobs[] = "--jobs";
constexpr char OptionOutput[] = "--output";
