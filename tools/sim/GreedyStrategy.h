// Clears the largest group; among equals, the one whose first cell comes first in scan order.
#pragma once

#include "tools/sim/Strategy.h"

namespace sim {

class GreedyStrategy : public Strategy {
public:
    int chooseGroup(const rules::Board& board) override;
};

}  // namespace sim
