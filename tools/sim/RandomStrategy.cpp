// Clears a group chosen uniformly among the board's groups.
#include "tools/sim/RandomStrategy.h"

namespace sim {

int RandomStrategy::chooseGroup(const rules::Board& board) {
    const rules::GroupInfos groups = board.groups();
    if (groups.empty()) return -1;
    std::uniform_int_distribution<size_t> pick(0, groups.size() - 1);
    return groups[pick(random_)].cell;
}

}  // namespace sim
