// A one-line progress bar on standard error, redrawn in place, shown only on a terminal.
#pragma once

#include <cstdio>

namespace sim {

class ProgressBar {
public:
    // Draws nothing unless `out` is a terminal (or `force` is set).
    explicit ProgressBar(std::FILE* out, bool force = false);
    void update(int done, int total);
    // Ends the line once something was drawn.
    void finish();

private:
    std::FILE* out_;
    bool enabled_;
    int lastPercent_ = -1;
};

}  // namespace sim
