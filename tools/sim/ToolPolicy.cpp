// When the simulated player reaches for a tool: only when the move about to be played would end
// the stage short of its target: the hammer if one blow puts more tiles into groups, else the dice.
#include "tools/sim/ToolPolicy.h"

#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace sim {

ToolChoice ToolPolicy::choose(const rules::Board& board, int chosenCell, int score, int target, int stars) {
    rules::Board after = board;
    const rules::CellBits group = board.groupOf(chosenCell);
    after.remove(group);
    if (after.hasMove()) return {};
    const int stageEnd = score + rules::points(rules::cellCount(group)) +
                         rules::bonus(after.tileCount(), rules::kBonusBase);
    if (stageEnd >= target) return {};
    int tilesAfter = 0;
    const int cell = bestHammerCell(board, &tilesAfter);
    if (stars >= rules::kHammerCost && cell >= 0 && tilesAfter > tilesInGroups(board))
        return {ToolChoice::Kind::Hammer, cell};
    if (stars >= rules::kDiceCost) return {ToolChoice::Kind::Dice, -1};
    return {};
}

int ToolPolicy::tilesInGroups(const rules::Board& board) {
    int tiles = 0;
    for (const rules::GroupInfo& g : board.groups()) tiles += g.size;
    return tiles;
}

int ToolPolicy::bestHammerCell(const rules::Board& board, int* tilesAfter) {
    int best = -1, bestTiles = -1;
    for (int cell = 0; cell < rules::kCells; ++cell) {
        if (!board.isLive(cell)) continue;
        rules::Board after = board;
        after.remove(rules::cellBit(cell));
        const int tiles = tilesInGroups(after);
        if (tiles > bestTiles) {
            best = cell;
            bestTiles = tiles;
        }
    }
    if (tilesAfter) *tilesAfter = best >= 0 ? bestTiles : 0;
    return best;
}

}  // namespace sim
