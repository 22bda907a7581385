// Clears the largest group; among equals, the one whose first cell comes first in scan order.
#pragma once

#include "tools/sim/Strategy.h"

namespace sim {

class GreedyStrategy : public Strategy {
public:
    int chooseGroup(const BoardModel& board) override;
};

}  // namespace sim
