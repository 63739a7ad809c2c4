#pragma once

#include <cstdint>
#include <string>

// A one-line progress bar on stderr for long work, drawn only when stderr is
// a terminal: redirected output stays free of carriage returns.
//
//   pack [##############----------------]  47%  130/273
class ProgressBar {
public:
    // `total` is the amount of work in any unit (bytes, entries); `items` is
    // shown beside the bar when non-zero.
    ProgressBar(const std::string& label, uint64_t total, uint64_t items);
    virtual ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws when the shown figures change.
    void update(uint64_t done, uint64_t itemsDone);
    // Ends the line, so that what follows starts on a line of its own.
    void finish();

private:
    std::string label_;
    uint64_t total_;
    uint64_t items_;
    bool enabled_;
    bool drawn_ = false;
    int lastPermille_ = -1;
    uint64_t lastItems_ = 0;
};
