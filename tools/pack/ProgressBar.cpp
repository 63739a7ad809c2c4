#include "tools/pack/ProgressBar.h"

#include <cstdio>

#include "tools/pack/Console.h"

namespace {

constexpr int BarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(const std::string& label, uint64_t total,
                         uint64_t items)
    : label_(label),
      total_(total),
      items_(items),
      enabled_(console::stderrIsTerminal()) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(uint64_t done, uint64_t itemsDone) {
    if (!enabled_) return;
    int permille =
        total_ ? int(done >= total_ ? 1000 : done * 1000 / total_) : 1000;
    if (permille == lastPermille_ && itemsDone == lastItems_) return;
    lastPermille_ = permille;
    lastItems_ = itemsDone;
    char bar[BarWidth + 1];
    int filled = permille * BarWidth / 1000;
    for (int i = 0; i < BarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[BarWidth] = 0;
    if (items_)
        std::fprintf(stderr, "\r%s [%s] %3d%%  %llu/%llu", label_.c_str(), bar,
                     permille / 10, (unsigned long long)itemsDone,
                     (unsigned long long)items_);
    else
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar,
                     permille / 10);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    drawn_ = false;
}
