#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/ArgParser.h"

// What `pack` and `build` need to make a package of a directory.
struct PackOptions {
    std::string directory;
    std::string manifest;  // empty: every file below the directory
    int level = 9;
    unsigned jobs = 0;  // 0: one thread per core
    // The file the package goes to: refused when it is one of the inputs,
    // which writing it would replace.
    std::string output;
};

// Scans the payload, refuses what cannot become an entry, compresses on all
// cores and lays out the package, all in memory: nothing is written unless
// every step succeeds.
class PackageBuilder {
public:
    // The options --level, --manifest and --jobs, for an ArgParser.
    static void addOptionRules(std::vector<OptionRule>* rules);
    // Whether the parsed command line gave any of them.
    static bool anyOptionGiven(const ArgParser& args);
    // False with the reason when a value is bad.
    static bool readOptions(const ArgParser& args, PackOptions* options,
                            std::string* why);

    explicit PackageBuilder(const PackOptions& options);
    virtual ~PackageBuilder();

    // ExitOk with the package, or ExitFault after reporting the fault.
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
