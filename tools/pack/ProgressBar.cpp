/*
 * Parses the progress mode and turns byte and entry counts into either a bar redrawn in place or
 * separate log lines, all on stderr. The constructor settles once which of the two is used, or
 * neither, and update() follows that choice. It writes only when a figure it tracks has moved, so
 * it can be called after every small piece of work. finish() closes an open bar line, and the
 * destructor calls it for callers that return early.
 */
#include "tools/pack/ProgressBar.h"

#include <cstdio>

#include "tools/pack/Console.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr int BarWidth = 30;
// A log line for every tenth of the work.
constexpr int LogSteps = 10;

std::string megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(bytes) / 1e6);
    return text;
}

}  // namespace

bool parseProgressMode(const std::string& text, ProgressMode* mode) {
    if (text == "auto")
        *mode = ProgressMode::Auto;
    else if (text == "always")
        *mode = ProgressMode::Always;
    else if (text == "never")
        *mode = ProgressMode::Never;
    else
        return false;
    return true;
}

ProgressBar::ProgressBar(const ToolOutput& output, const std::string& label,
                         uint64_t total, uint64_t items)
    : label_(label),
      total_(total),
      items_(items),
      start_(std::chrono::steady_clock::now()) {
    bool shown = output.progress != ProgressMode::Never &&
                 output.verbosity != Verbosity::Quiet;
    // On a terminal both Auto and Always get the bar; elsewhere only Always writes, so drawBar_
    // and logLines_ are never both true.
    bool terminal = console::stderrIsTerminal();
    drawBar_ = shown && terminal;
    logLines_ = shown && !terminal && output.progress == ProgressMode::Always;
}

ProgressBar::~ProgressBar() {
    finish();
}

std::string ProgressBar::figures(uint64_t done, uint64_t itemsDone) const {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
            .count();
    std::string text;
    if (items_)
        text += std::to_string(itemsDone) + "/" + std::to_string(items_) +
                (drawBar_ ? "" : " entries") + ", ";
    text += megabytes(done) + "/" + megabytes(total_) + " MB";
    // Right after the start the rate would come from dividing by almost nothing, so it is left
    // out.
    if (seconds > 0.05)
        text += ", " + megabytes(uint64_t(double(done) / seconds)) + " MB/s";
    return text;
}

void ProgressBar::update(uint64_t done, uint64_t itemsDone) {
    if (!drawBar_ && !logLines_) return;
    // The clamp keeps the bar within its width when done exceeds total_, and work of zero bytes
    // counts as complete instead of dividing by zero. 47 of 100 bytes give 470, which fills 470 *
    // 30 / 1000 = 14 cells.
    int permille =
        total_ ? int(done >= total_ ? 1000 : done * 1000 / total_) : 1000;
    if (logLines_) {
        // 470 becomes step 4, printed as 40%; a jump from 12% to 47% writes one line, not three.
        int step = permille * LogSteps / 1000;
        if (step == lastStep_) return;
        lastStep_ = step;
        std::fprintf(stderr, "%s: %d%%, %s\n", label_.c_str(), step * 10,
                     figures(done, itemsDone).c_str());
        std::fflush(stderr);
        return;
    }
    if (permille == lastPermille_ && itemsDone == lastItems_) return;
    lastPermille_ = permille;
    lastItems_ = itemsDone;
    char bar[BarWidth + 1];
    int filled = permille * BarWidth / 1000;
    for (int i = 0; i < BarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[BarWidth] = 0;
    // The trailing blanks wipe what a longer earlier line left.
    std::fprintf(stderr, "\r%s [%s] %3d%%  %s   ", label_.c_str(), bar,
                 permille / 10, figures(done, itemsDone).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    drawn_ = false;
}
