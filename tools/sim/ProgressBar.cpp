// A one-line progress bar on standard error, redrawn in place, shown only on a terminal.
#include "tools/sim/ProgressBar.h"

#include <unistd.h>

#include <string>

namespace sim {
namespace {
constexpr int kWidth = 40;
}

ProgressBar::ProgressBar(std::FILE* out, bool force) : out_(out), enabled_(force || ::isatty(::fileno(out))) {}

void ProgressBar::update(int done, int total) {
    if (!enabled_ || total <= 0) return;
    const int percent = static_cast<int>(100LL * done / total);
    if (percent == lastPercent_ && done != total) return;
    lastPercent_ = percent;
    const int filled = kWidth * percent / 100;
    std::fprintf(out_, "\r[%s%s] %3d%%  %d/%d games", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), percent, done, total);
    std::fflush(out_);
}

void ProgressBar::finish() {
    if (enabled_ && lastPercent_ >= 0) std::fputc('\n', out_);
    lastPercent_ = -1;
}

}  // namespace sim
