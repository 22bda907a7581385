// An SVG chart of a report: the pass rate per stage against the stage targets.
#pragma once

#include <string>

#include "tools/sim/Report.h"

namespace sim {

// Left axis, share of games: the pass rate of the games that reached each stage (dots of class
// "pass") and the share of all games reaching it. Right axis, points: each stage's target (class
// "target") and the mean total score when the stage ended.
class SvgChart {
public:
    static constexpr double kWidth = 960, kHeight = 540;
    static constexpr double kLeft = 80, kRight = 880, kTop = 50, kBottom = 450;

    static std::string render(const Report& report);
};

}  // namespace sim
