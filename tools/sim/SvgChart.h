// An SVG chart of a report: the pass rate per stage against the stage targets.
#pragma once

#include <string>

#include "tools/sim/Report.h"

namespace sim {

class SvgChart {
public:
    static std::string render(const Report& report);
};

}  // namespace sim
