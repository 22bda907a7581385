// When the simulated player reaches for a tool: only when the move about to be played would end
// the stage short of its target: the hammer if one blow puts more tiles into groups, else the dice.
#include "tools/sim/ToolPolicy.h"

#include "board/ScoreManager.h"
#include "tools/sim/GameTable.h"

namespace sim {

ToolChoice ToolPolicy::choose(const BoardModel& board, int chosenCell, int score, int target, int stars) {
    BoardModel after = board;
    const int cleared = after.clearGroup(chosenCell);
    if (after.hasMove()) return {};
    const int stageEnd = score + ScoreManager::getScore(cleared) +
                         ScoreManager::getBonusScore(after.tileCount(), BoardModel::kBonusBase);
    if (stageEnd >= target) return {};
    int tilesAfter = 0;
    const int cell = bestHammerCell(board, &tilesAfter);
    if (stars >= GameTable::kHammerCost && cell >= 0 && tilesAfter > tilesInGroups(board))
        return {ToolChoice::Kind::Hammer, cell};
    if (stars >= GameTable::kDiceCost) return {ToolChoice::Kind::Dice, -1};
    return {};
}

int ToolPolicy::tilesInGroups(const BoardModel& board) {
    int tiles = 0;
    for (const Group& g : board.groups()) tiles += g.size;
    return tiles;
}

int ToolPolicy::bestHammerCell(const BoardModel& board, int* tilesAfter) {
    int best = -1, bestTiles = -1;
    for (int cell = 0; cell < BoardModel::kCells; ++cell) {
        if (!board.isLive(cell)) continue;
        BoardModel after = board;
        after.removeTile(cell);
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
