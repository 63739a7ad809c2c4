#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/pack/ToolMessages.h"

// "auto", "always" or "never"; false for anything else.
bool parseProgressMode(const std::string& text, ProgressMode* mode);

// Progress of long work on stderr, with bytes and rate:
//
//   pack [##############----------------]  47%  130/273  12.3/26.1 MB  45.2
//   MB/s
//
// redrawn in place on a terminal; on a log one line per step:
//
//   pack: 40%, 109/273 entries, 10.4/26.1 MB, 45.2 MB/s
class ProgressBar {
public:
    // `total` is the number of bytes of the work; `items` is shown beside
    // the bar when non-zero. `output` says whether it is shown at all.
    ProgressBar(const ToolOutput& output, const std::string& label,
                uint64_t total, uint64_t items);
    virtual ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws when the shown figures change.
    void update(uint64_t done, uint64_t itemsDone);
    // Ends the line, so that what follows starts on a line of its own.
    void finish();

private:
    std::string figures(uint64_t done, uint64_t itemsDone) const;

    std::string label_;
    uint64_t total_;
    uint64_t items_;
    bool drawBar_;
    bool logLines_;
    bool drawn_ = false;
    int lastPermille_ = -1;
    int lastStep_ = -1;
    uint64_t lastItems_ = 0;
    std::chrono::steady_clock::time_point start_;
};
