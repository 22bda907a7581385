// Clears the largest group; among equals, the one whose first cell comes first in scan order.
#include "tools/sim/GreedyStrategy.h"

namespace sim {

int GreedyStrategy::chooseGroup(const rules::Board& board) {
    int best = -1, bestSize = 0;
    for (const rules::GroupInfo& g : board.groups()) {
        if (g.size <= bestSize) continue;  // groups come in scan order: the first of a size wins
        best = g.cell;
        bestSize = g.size;
    }
    return best;
}

}  // namespace sim
