#pragma once

#include <string>
#include <vector>

#include "package/PackageWriter.h"
#include "tools/pack/PayloadScanner.h"

// Reads and compresses the payload files on several threads. Each result
// lands in the slot of its item, so the package does not depend on which
// thread finished first; a failure reports the first failing item in
// package order, whatever the timing.
class ParallelPacker {
public:
    // `jobs` 0 means one thread per core.
    ParallelPacker(const std::vector<PayloadItem>& items, int level,
                   unsigned jobs);
    virtual ~ParallelPacker();

    bool run(std::vector<PackedData>* results);

    const std::string& faultFile() const { return faultFile_; }
    const std::string& fault() const { return fault_; }

private:
    const std::vector<PayloadItem>& items_;
    int level_;
    unsigned jobs_;
    std::string faultFile_;
    std::string fault_;
};
