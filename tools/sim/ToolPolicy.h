// When the simulated player reaches for a tool: only when the move about to be played would end
// the stage short of its target: the hammer if one blow puts more tiles into groups, else the dice.
#pragma once

#include "board/rules/Board.h"

namespace sim {

struct ToolChoice {
    enum class Kind { None, Dice, Hammer };
    Kind kind = Kind::None;
    int cell = -1;  // the hammer's tile
};

class ToolPolicy {
public:
    // `chosenCell` is the group the strategy would clear; `score` and `target` are the game's
    // total and the stage's target.
    static ToolChoice choose(const rules::Board& board, int chosenCell, int score, int target, int stars);
    // Tiles that belong to a group of two or more.
    static int tilesInGroups(const rules::Board& board);
    // The tile whose removal leaves the most tiles in groups (first in scan order among equals);
    // -1 on an empty board. `tilesAfter` receives that count.
    static int bestHammerCell(const rules::Board& board, int* tilesAfter = nullptr);
};

}  // namespace sim
